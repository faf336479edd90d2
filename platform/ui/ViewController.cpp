/*
 * Loads a controller's view on first need and drives its modal presentation. view() calls
 * loadView, which loads a nib with this controller as owner or makes a plain screen-sized view,
 * and then calls viewDidLoad. begin/endAppearanceTransition step a four-state appearance machine
 * and pass each step on to appearingChildren. presentViewController and
 * dismissViewControllerAnimated link controllers through a strong presented_ and weak presenting_
 * pair and mark every party transitioning_. They finish at once or after kTransitionDuration on
 * the main run loop, with interaction events ignored meanwhile. A new presentation or dismissal on
 * a stack is refused until the running one finishes.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    // The loadingView_ check makes a call to view() from inside loadView return the current view_,
    // possibly null, instead of loading again. After a memory warning clears view_, the next call
    // loads again and viewDidLoad runs again.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Fallback for an overridden loadView, or a nib load that set no view.
        if (!view_) setView(View::create(Screen::main().bounds()));
        loadingView_ = false;
        // Set even when loadView supplied the view itself: setView leaves this flag alone while
        // loadingView_ is true.
        viewMadeHere_ = true;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // Setting the same view again is a no-op, so viewMadeHere_ survives.
    if (view_ == view) return;
    // A view set from outside cannot be made again, so didReceiveMemoryWarning keeps it.
    if (!loadingView_) viewMadeHere_ = false;
    // The old view is detached only if it still points back here, so a view already taken over by
    // another controller keeps its new owner.
    if (view_ && view_->viewController().get() == this) view_->setViewController(nullptr);
    view_ = std::move(view);
    if (view_) {
        // weak_from_this() is empty when no shared_ptr owns this controller, so the view then gets
        // a null controller.
        auto me = std::static_pointer_cast<ViewController>(weak_from_this().lock());
        view_->setViewController(me);
    }
}

void ViewController::loadView() {
    if (nibName_.empty()) {
        setView(View::create(Screen::main().bounds()));
        return;
    }
    // The loader connects the nib's "view" outlet to this owner through the outlet registered in
    // registerNibClass, which calls setView.
    auto owner = weak_from_this().lock();
    auto result = NibLoader::load(nibName_, owner);
    // The load counts as failed when the loader failed or the outlet left view_ null. The actions
    // are taken from the result before the success check, so they are kept either way.
    nibLoadFailed_ = !result || !view_;
    nibActions_ = std::move(result.actions);
    if (!result) {
        foundation::Log::line("ViewController: " + result.error);
        return;
    }
    if (!view_) {
        foundation::Log::line("ViewController: nib \"" + nibName_ +
                              "\" was loaded but the view outlet was not set");
    }
}

void ViewController::didReceiveMemoryWarning() {
    // Systems 6 and later keep views through memory warnings.
    if (Device::current().systemVersionNumber() >= 6.0) return;
    // Only a view this controller can make again (from its nib or loadView) is released: one
    // given from outside would come back as a plain view.
    if (!view_ || view_->window() || !viewMadeHere_) return;
    // setView(nullptr) detaches the view and clears viewMadeHere_, and the next view() call loads
    // it again.
    setView(nullptr);
    viewDidUnload();
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
    return o == InterfaceOrientation::Portrait;
}

// Pad: every orientation; other idioms: all but upside down.
int ViewController::supportedInterfaceOrientations() const {
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
        return kOrientationMaskAll;
    }
    return kOrientationMaskAllButUpsideDown;
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    Application::shared().updateStatusBarAppearance();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks up from the direct parent only; this controller itself is never checked, even if it is
    // a navigation controller.
    for (auto p = parent_.lock(); p; p = p->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A repeated begin in the same direction is ignored, so a controller reached twice gets
        // one callback.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        view();  // the view exists before viewWillAppear
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) {
            return;
        }
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children begin after this controller's own will-callback, so the parent's callback always
    // comes first.
    for (auto& child : appearingChildren()) child->beginAppearanceTransition(appearing, animated);
}

// Ending from a settled state does nothing and is not passed to children.
void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        // Uses the animated flag recorded by the matching begin call.
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& child : appearingChildren()) child->endAppearanceTransition();
}

// For a controller with no parent this returns itself; for one inside a root navigation
// controller, the navigation controller.
std::shared_ptr<ViewController> ViewController::presentationHost() {
    // Presentation happens from the outermost container, as the platform does.
    auto host = self();
    while (auto parent = host->parentViewController()) host = parent;
    return host;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, std::function<void()> completion) {
    // A null controller is ignored, and the completion does not run.
    if (!controller) return;
    auto host = presentationHost();
    auto describe = [](const ViewController& c) { return c.className(); };
    // A host presents one controller at a time. A second request, or one made mid-transition, is
    // logged and dropped without running the completion.
    if (host->presented_ || host->transitioning_) {
        foundation::Log::line("Attempt to present " + describe(*controller) + " on " +
                              describe(*host) + " which is already presenting");
        return;
    }
    // Refuses a controller that is already presented, is contained in another, or is the host
    // itself.
    if (controller->presentingViewController() || controller->parentViewController() ||
        controller == host) {
        foundation::Log::line("Application tried to present " + describe(*controller) +
                              " which is already shown");
        return;
    }
    // isViewLoaded avoids loading the host's view just to ask for its window; an unloaded host
    // counts as having no window.
    std::shared_ptr<Window> window = host->isViewLoaded() ? host->view()->window() : nullptr;
    if (!window) {
        foundation::Log::line("Attempt to present " + describe(*controller) + " on " +
                              describe(*host) + " whose view is not in the window hierarchy!");
        return;
    }

    // The host holds the presented controller strongly; the back link is weak, so it does not keep
    // the presenter alive.
    host->presented_ = controller;
    controller->presenting_ = host;
    host->transitioning_ = true;
    controller->transitioning_ = true;

    // The host's viewWillDisappear precedes the new controller's viewWillAppear, which also loads
    // its view.
    host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    auto view = controller->view();
    // The presented view fills the window and is added above the host's view.
    view->setFrame(window->bounds());
    window->addSubview(view);
    Application::shared().updateStatusBarAppearance();
    Application::shared().updateInterfaceOrientation();

    if (!animated) {
        // Without animation everything, completion included, finishes before this call returns.
        host->finishPresentation(controller, false, std::move(completion));
        return;
    }
    // Events stay ignored until the scheduled block runs, whether or not the host still exists
    // then.
    Application::shared().beginIgnoringInteractionEvents();
    // The host is held weakly so the pending block does not keep it alive; the presented
    // controller is held strongly.
    std::weak_ptr<ViewController> weakHost = host;
    foundation::RunLoop::main().schedule(
        foundation::seconds(kTransitionDuration),
        [weakHost, controller, completion = std::move(completion)]() mutable {
            Application::shared().endIgnoringInteractionEvents();
            if (auto h = weakHost.lock()) {
                h->finishPresentation(controller, true, std::move(completion));
            } else {
                // If the host is gone, the presented side still settles its state, gets
                // viewDidAppear and runs the completion.
                controller->transitioning_ = false;
                controller->endAppearanceTransition();
                if (completion) completion();
            }
        });
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& shown,
                                        bool /*animated*/, std::function<void()> completion) {
    // The covered controller's view leaves the window until it shows again.
    if (isViewLoaded() && presented_ == shown) view_->removeFromSuperview();
    // Flags are cleared before the callbacks, so a callback or the completion may start a new
    // presentation or dismissal.
    transitioning_ = false;
    shown->transitioning_ = false;
    // The host's viewDidDisappear precedes the shown controller's viewDidAppear, and the
    // completion runs last.
    endAppearanceTransition();
    shown->endAppearanceTransition();
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated,
                                                   std::function<void()> completion) {
    // The controller that does the dismissing: this one when it presents, else its presenter.
    std::shared_ptr<ViewController> host = self();
    // Example: A presents B. B calls dismiss; B presents nothing and has no parent, so B is its
    // own container with no presented_. B's presenter A becomes host. When B sits in a navigation
    // controller N that A presented, the container is N and the host is again A.
    if (!host->presented_) {
        auto container = presentationHost();
        if (container->presented_) {
            host = container;
        } else if (auto presenter = container->presentingViewController()) {
            host = presenter;
        } else {
            return;
        }
    }
    // Everything above the host goes; only the top-most one shows a transition.
    std::vector<std::shared_ptr<ViewController>> stack;
    // Collects the chain above the host in order. For A presenting B presenting C, the stack is
    // [B, C] and C is the top.
    for (auto c = host->presented_; c; c = c->presented_) stack.push_back(c);
    // One member mid-transition aborts the whole dismissal, logged, and the completion does not
    // run.
    for (auto& c : stack) {
        if (c->transitioning_) {
            foundation::Log::line("Attempt to dismiss from view controller " + host->className() +
                                  " while a presentation or dismiss is in progress!");
            return;
        }
    }
    // A host that is itself transitioning also aborts, without a log line.
    if (host->transitioning_) return;
    auto top = stack.back();
    std::shared_ptr<Window> window = top->isViewLoaded() ? top->view()->window() : nullptr;

    host->transitioning_ = true;
    for (auto& c : stack) c->transitioning_ = true;
    // Only the top gets viewWillDisappear here, then the host gets viewWillAppear.
    top->beginAppearanceTransition(false, animated);
    host->beginAppearanceTransition(true, animated);
    if (window && !host->view()->superview()) {
        // Back under the presented views, where it was (made again if a warning released it).
        auto hostView = host->view();
        auto firstPresented = stack.front()->isViewLoaded() ? stack.front()->view() : nullptr;
        // The host view goes just below the first presented view. With window subviews [X, B, C]
        // the index is 1. If B's view is not found, the index stays at the count, so it lands on
        // top.
        size_t index = window->subviews().size();
        for (size_t i = 0; i < window->subviews().size(); ++i) {
            if (window->subviews()[i] == firstPresented) index = i;
        }
        hostView->setFrame(window->bounds());
        window->insertSubview(hostView, index);
    }

    auto finish = [host, stack, completion = std::move(completion)]() {
        // Runs top-first, removing each view and clearing both links, so no controller in the
        // stack points to another afterwards.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            auto& c = *it;
            if (c->isViewLoaded()) c->view()->removeFromSuperview();
            c->presenting_.reset();
            c->presented_.reset();
            c->transitioning_ = false;
        }
        host->presented_.reset();
        host->transitioning_ = false;
        stack.back()->endAppearanceTransition();
        // Controllers in the middle of the stack disappear without being seen.
        for (size_t i = 0; i + 1 < stack.size(); ++i) {
            stack[i]->beginAppearanceTransition(false, false);
            stack[i]->endAppearanceTransition();
        }
        // The host's viewDidAppear comes after every stacked controller's disappearance. Status
        // bar and orientation are updated after that, and the completion runs last.
        host->endAppearanceTransition();
        Application::shared().updateStatusBarAppearance();
        Application::shared().updateInterfaceOrientation();
        if (completion) completion();
    };
    if (!animated) {
        finish();
        return;
    }
    Application::shared().beginIgnoringInteractionEvents();
    // finish holds the host and the stack strongly, so they stay alive until the block runs.
    foundation::RunLoop::main().schedule(foundation::seconds(kTransitionDuration),
                                         [finish = std::move(finish)] {
                                             Application::shared().endIgnoringInteractionEvents();
                                             finish();
                                         });
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // A presented controller hands on to its presenter: the window holds its view only while
    // it shows, and what its screens leave unhandled belongs to the controllers below.
    if (auto presenter = presenting_.lock()) return presenter;
    // With no presenter, the superview comes next, then the parent controller.
    if (view_) {
        if (auto parent = view_->superview()) return parent;
    }
    return parent_.lock();
}

// The "view" outlet accepts only a View and rejects other targets by returning false. "title"
// accepts only text, which nib::needText checks.
void ViewController::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    auto controller = registry.add<ViewController>();
    controller
        .outlet("view", [](ViewController& controller, const NibRegistry::Object& target) {
            auto view = std::dynamic_pointer_cast<View>(target);
            if (!view) return false;
            controller.setView(view);
            return true;
        })
        .property("title", [](ViewController& controller, const Value& v, std::string& error) {
            if (!nib::needText(v, error)) return false;
            controller.setTitle(v.string());
            return true;
        });
    // The same View test is recorded as what the "view" outlet accepts.
    controller.info().outlets["view"].accepts = [](const NibRegistry::Object& t) {
        return std::dynamic_pointer_cast<View>(t) != nullptr;
    };
}

}  // namespace ui
