#pragma once
// Stands for the platform's view controller: a view made on first need (from a nib or plain),
// appearance callbacks in the platform's order, modal presentation, orientation and status-bar
// questions, memory warnings; leaves out storyboards, child containment beyond navigation and
// custom transitions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;

class ViewController : public Responder {
public:
    // No nib name: loadView makes a plain view the size of the screen.
    ViewController() = default;
    explicit ViewController(std::string nibName) : nibName_(std::move(nibName)) {}
    ~ViewController() override;

    UI_NIB_CLASS(ViewController);
    std::shared_ptr<ViewController> self() {
        return std::static_pointer_cast<ViewController>(shared_from_this());
    }

    // The view, loaded on first need; viewDidLoad follows the load once.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    const std::string& nibName() const { return nibName_; }
    // Loads the nib named at creation with this controller as owner (its "view" outlet must be
    // set), else makes a plain view. A nib that fails to load leaves a plain view and a log line.
    virtual void loadView();
    // Whether the last load of the named nib failed (missing, damaged, or no "view" outlet), so
    // the view is a plain stand-in without the nib's controls.
    bool nibLoadFailed() const { return nibLoadFailed_; }
    // The actions the last load of the named nib connected, so a screen can tell where its
    // buttons lead.
    const std::vector<NibLoader::Action>& nibActions() const { return nibActions_; }
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // The view was released after a memory warning (systems below 6 only).
    virtual void viewDidUnload() {}
    // Below system 6 a loaded view that is not in a window is released, then viewDidUnload,
    // when the controller made it (a view set from outside is kept).
    virtual void didReceiveMemoryWarning();

    // Whether the view is between viewDidAppear and viewWillDisappear.
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // Modal presentation. Animated transitions take kTransitionDuration on the main run loop;
    // the completion runs after the new controller's viewDidAppear.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses what this controller presents (with everything above it) or, when it presents
    // nothing, itself from its presenter. Nothing happens, and the completion does not run,
    // when there is nothing to dismiss or a transition is already running.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    bool isBeingTransitioned() const { return transitioning_; }

    // Containment: a navigation controller sets itself as parent of its controllers.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    void setParentViewController(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }
    std::shared_ptr<NavigationController> navigationController() const;
    // The children that appear and disappear with this controller.
    virtual std::vector<std::shared_ptr<ViewController>> appearingChildren() const { return {}; }

    // Orientation questions; defaults: rotate, portrait only before system 6, all but upside
    // down on a phone and all on a pad.
    virtual bool shouldAutorotate() const { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    virtual int supportedInterfaceOrientations() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*to*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) {}

    // Status-bar preferences (used when controllers decide the status bar).
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate();

    // Plain settings the platform offers and the screens set.
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool on) { wantsFullScreenLayout_ = on; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsInsets_ = on; }

    // Appearance transitions as containers drive them: callbacks go to this controller, then
    // to its appearing children. A call that does not change the state does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    std::shared_ptr<Responder> nextResponder() const override;

    static constexpr double kTransitionDuration = 0.3;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void finishPresentation(const std::shared_ptr<ViewController>& hidden, bool animated,
                            std::function<void()> completion);
    std::shared_ptr<ViewController> presentationHost();

    std::string nibName_;
    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    bool viewMadeHere_ = false;  // made by loadView, so it can be made again
    bool nibLoadFailed_ = false;
    std::vector<NibLoader::Action> nibActions_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<ViewController> parent_;
    bool transitioning_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    std::string title_;
    bool wantsFullScreenLayout_ = false;
    bool adjustsInsets_ = true;
};

}  // namespace ui
