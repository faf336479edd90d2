#pragma once
// A named screen size from the project configuration's "simulator_screen_size" list.

#include <cstdint>
#include <string>

class SimulatorScreenSize {
public:
    SimulatorScreenSize(std::string title, int32_t width, int32_t height);

    std::string title;
    int32_t width;
    int32_t height;

    bool operator==(const SimulatorScreenSize& other) const = default;
};
