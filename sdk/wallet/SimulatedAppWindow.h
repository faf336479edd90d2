#pragma once
// Stands for another application taking the screen (the wallet or messenger app): a window over
// ours with a title and one button per answer the person can give; leaves out the app switch
// itself and everything the real app shows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
class Window;
}  // namespace ui

namespace wallet {

class SimulatedAppWindow {
public:
    struct Choice {
        std::string identifier;  // for taps from tests and the simulator
        std::string title;
        std::function<void()> action;
    };

    // A visible window in front of the application's windows; it does not become key, so the
    // application's own controllers stay where they are. The caller keeps the window.
    static std::shared_ptr<ui::Window> show(const std::string& identifier, const std::string& title,
                                            std::vector<Choice> choices);
    // Lays a title and a column of answer buttons out across `width`, as every stand-in screen
    // shows them; their holders do it again whenever they take a new size (a turned screen).
    static void layOut(ui::View& title, const std::vector<std::shared_ptr<ui::View>>& buttons,
                       double width);
    // Hides the window; it goes once the last reference is dropped.
    static void close(const std::shared_ptr<ui::Window>& window);
};

}  // namespace wallet
