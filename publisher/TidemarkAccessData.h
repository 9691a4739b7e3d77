#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Larkspur {

// One day's access record, as the publisher's server receives it: a JSON object of
// texts whose members come in this fixed order.
struct AccessData {
  static constexpr std::array<std::string_view, 7> kMembers = {
      "cc", "platform", "packageName", "cuid", "idfv", "idfa", "accessType"};

  std::string cc;
  std::string platform;
  std::string packageName;
  std::string cuid;
  std::string idfv;
  std::string idfa;
  std::string accessType;

  std::string ToJson() const;
  // Reads a posted body. A body that is not exactly the record (every member, in
  // order, each a text, a known access type) gives nullopt and the reason in `why`.
  static std::optional<AccessData> FromJson(std::string_view body, std::string& why);
};

}  // namespace Larkspur
