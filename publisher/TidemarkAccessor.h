#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"

namespace eng {
struct HttpResult;
}

namespace Larkspur {

class Identifier;

// Posts the day's access record to the publisher's endpoint unless today's was
// already delivered, retrying failed posts 3 s apart without holding up a frame.
class Accessor : public std::enable_shared_from_this<Accessor> {
 public:
  static constexpr const char* kPrefLastAccessDate = "PREF_LAST_ACCESS_DATE";
  static constexpr const char* kNeverAccessed = "new";
  // Desktop runs overwrite the stored date with this, so each run reports again.
  static constexpr const char* kTestDate = "TEST";
  static constexpr int kPhoneRetryThreshold = 10;
  static constexpr int kOtherRetryThreshold = 3;
  static constexpr float kRetryDelaySeconds = 3.0f;

  explicit Accessor(std::shared_ptr<const Identifier> identifier);

  void Access();
  bool postInFlight() const { return postInFlight_; }

  // Today's UTC date as the stored text, "2026-12-23".
  static std::string TodayText();

 private:
  bool DidAccessToday();
  void CreateFormAndPostV2();
  void PostAccessV2();
  void OnPostCompleted(const eng::HttpResult& result);
  static eng::Sequence RetryAfterDelay(std::weak_ptr<Accessor> self);

  int RETRY_THRESHOLD = kOtherRetryThreshold;
  std::string URL;
  bool isInstall = false;
  int retryCount = 0;
  std::vector<uint8_t> bodyBuffer;

  std::shared_ptr<const Identifier> identifier_;
  bool postInFlight_ = false;
};

}  // namespace Larkspur
