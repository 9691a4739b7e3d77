#pragma once

#include <string_view>

namespace eng {

// The platform the program runs on: the build's own, unless a test installs another
// to play a phone.
class RuntimePlatform {
 public:
  enum class Kind { Android, IPhone, Other };

  explicit RuntimePlatform(Kind kind = Compiled()) : kind_(kind) {}
  virtual ~RuntimePlatform() = default;

  // The platform this build was compiled for; desktops are Other.
  static Kind Compiled();
  // The installed platform, else the compiled one.
  static RuntimePlatform Current();

  Kind kind() const { return kind_; }
  bool IsPhone() const { return kind_ != Kind::Other; }
  // "android", "ios" or "unknown", as the publisher's reports name them.
  std::string_view Name() const;

 private:
  Kind kind_;
};

}  // namespace eng
