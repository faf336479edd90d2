/*
 * Builds named screen sizes and says why a size over the screen budget is refused.
 */
#include "frameworks/runtime-src/Classes/SimulatorScreenSize.h"

#include <utility>

#include "platform/foundation/Budgets.h"

SimulatorScreenSize::SimulatorScreenSize(std::string title, int32_t width, int32_t height)
    : title(std::move(title)), width(width), height(height) {}

std::optional<std::string> SimulatorScreenSize::refusal(double width, double height) {
    const auto side = static_cast<double>(foundation::budget::kScreenSide);
    // A side equal to the budget passes; one pixel more on either side is refused.
    if (width <= side && height <= side) return std::nullopt;
    // Sides are printed truncated to whole numbers: 1920.7 shows as 1920.
    return "a screen of " + std::to_string(static_cast<int64_t>(width)) + "x" +
           std::to_string(static_cast<int64_t>(height)) + " pixels is larger than " +
           std::to_string(foundation::budget::kScreenSide) + " a side";
}
