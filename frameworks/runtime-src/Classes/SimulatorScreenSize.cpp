#include "frameworks/runtime-src/Classes/SimulatorScreenSize.h"

#include <utility>

SimulatorScreenSize::SimulatorScreenSize(std::string title, int32_t width, int32_t height)
    : title(std::move(title)), width(width), height(height) {}
