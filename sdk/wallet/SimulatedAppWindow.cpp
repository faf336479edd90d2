#include "sdk/wallet/SimulatedAppWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace wallet {

std::shared_ptr<ui::Window> SimulatedAppWindow::show(const std::string& identifier,
                                                     const std::string& title,
                                                     std::vector<Choice> choices) {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto window = ui::Window::create(screen);
    window->setIdentifier(identifier);
    window->setBackgroundColor(ui::Color::white());

    auto label = ui::Label::create({20, 30, screen.size.width - 40, 40});
    label->setIdentifier(identifier + ".title");
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    window->addSubview(label);

    const double width = 200;
    const double height = 44;
    double y = 100;
    for (auto& choice : choices) {
        auto button = ui::Button::create({(screen.size.width - width) / 2, y, width, height});
        button->setIdentifier(choice.identifier);
        button->setTitle(choice.title);
        button->setTitleColor(ui::Color::black());
        button->setBackgroundColor(ui::Color::rgb(0xdde6f0));
        auto action = std::move(choice.action);
        button->addAction([action](const ui::Button::Sender&) {
            if (action) action();
        });
        window->addSubview(button);
        y += height + 12;
    }
    window->setHidden(false);
    return window;
}

void SimulatedAppWindow::close(const std::shared_ptr<ui::Window>& window) {
    if (window) window->setHidden(true);
}

}  // namespace wallet
