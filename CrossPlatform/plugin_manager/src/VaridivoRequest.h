#pragma once
// One request to the overlay renderer, as the binding hands it over: a type code and the
// fields that type uses (the others stay empty, 0 and false), and the renderer's answer.

#include <cstdint>
#include <string>

struct VaridivoRequest {
  enum Type : std::uint32_t {
    WheelTouch = 0,
    WheelTap = 1,
    TurnStart = 2,
    TurnStep = 3,
    TurnEnd = 4,
    PressDown = 5,
    PressUp = 6,
    WheelRelease = 7,
    ChangeTool = 8,
    Timeout = 9,
    UpdateOptionValue = 10,
  };

  std::uint32_t type = WheelTouch;
  std::string tool;
  std::string option;
  std::uint32_t number1 = 0;
  std::string value;
  std::string taskName;
  std::int32_t slotDelta = 0;
  std::string extraText;
  std::uint32_t number2 = 0;
  bool updateFlag = false;
  bool touchFlag = false;

  bool operator==(const VaridivoRequest&) const = default;
};

struct VaridivoAnswer {
  std::uint32_t code = 0;
  std::string text;
};
