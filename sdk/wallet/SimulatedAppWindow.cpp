/*
 * Builds a full-screen white window showing a centred title and a column of buttons, one per
 * choice, each running its choice's action when tapped. show places everything once through
 * layOut. The window's own layoutSubviews calls layOut again with the current width, so the layout
 * follows a screen turn. close only hides the window.
 */
#include "sdk/wallet/SimulatedAppWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace wallet {

namespace {

// The window keeps its title and buttons laid out across its width when the screen turns.
class ChoiceWindow : public ui::Window {
public:
    using ui::Window::Window;
    void layoutSubviews() override {
        ui::Window::layoutSubviews();
        // Skipped until show has set title, so layout before then is that of a plain window.
        if (title) SimulatedAppWindow::layOut(*title, buttons, bounds().size.width);
    }
    std::shared_ptr<ui::View> title;
    std::vector<std::shared_ptr<ui::View>> buttons;
};

}  // namespace

void SimulatedAppWindow::layOut(ui::View& title,
                                const std::vector<std::shared_ptr<ui::View>>& buttons,
                                double width) {
    const double buttonWidth = 200;
    const double height = 44;
    // For a width of 320 the title spans x 20 to 300, and the 200-wide buttons sit at x 60 on rows
    // at y 100, 156 and 212, each 44 high with 12 between.
    title.setFrame({20, 30, width - 40, 40});
    double y = 100;
    for (const auto& button : buttons) {
        button->setFrame({(width - buttonWidth) / 2, y, buttonWidth, height});
        y += height + 12;
    }
}

std::shared_ptr<ui::Window> SimulatedAppWindow::show(const std::string& identifier,
                                                     const std::string& title,
                                                     std::vector<Choice> choices) {
    auto window = std::make_shared<ChoiceWindow>(ui::Screen::main().bounds());
    ui::Application::shared().addWindow(window);
    window->setIdentifier(identifier);
    window->setBackgroundColor(ui::Color::white());

    auto label = ui::Label::create({});
    label->setIdentifier(identifier + ".title");
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    window->addSubview(label);
    window->title = label;

    for (auto& choice : choices) {
        auto button = ui::Button::create({});
        button->setIdentifier(choice.identifier);
        button->setTitle(choice.title);
        button->setTitleColor(ui::Color::black());
        button->setBackgroundColor(ui::Color::rgb(0xdde6f0));
        // The action is moved out of the choice, which show took by value; the button handler
        // skips an empty action.
        auto action = std::move(choice.action);
        button->addAction([action](const ui::Button::Sender&) {
            if (action) action();
        });
        window->addSubview(button);
        window->buttons.push_back(button);
    }
    layOut(*label, window->buttons, window->bounds().size.width);
    window->setHidden(false);
    return window;
}

void SimulatedAppWindow::close(const std::shared_ptr<ui::Window>& window) {
    if (window) window->setHidden(true);
}

}  // namespace wallet
