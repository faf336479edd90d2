#pragma once
// Stands for the platform's view: a rectangle in a tree with frame, bounds, appearance, layout,
// edge constraints and hit testing; leaves out layers, transforms and gesture recognisers.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"

typedef struct _cairo cairo_t;

namespace ui {

class Image;
class ViewController;
class Window;

class View : public Responder {
public:
    View() = default;
    explicit View(const Rect& frame);
    ~View() override;

    // A plain view; subclasses have their own create functions or use std::make_shared.
    static std::shared_ptr<View> create(const Rect& frame = {});

    std::shared_ptr<View> self() { return std::static_pointer_cast<View>(shared_from_this()); }
    std::shared_ptr<const View> self() const {
        return std::static_pointer_cast<const View>(shared_from_this());
    }

    // "View", "Label", ...: the name in tree dumps and in nibs.
    UI_NIB_CLASS(View);

    // Geometry. The frame is in the superview's coordinates; bounds origin is the scroll offset.
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    // Sets the frame without the virtual setter, as objects are decoded from a nib.
    void setInitialFrame(const Rect& frame) { frame_ = frame; }
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBounds(const Rect& bounds);
    Point center() const { return frame_.center(); }
    void setCenter(Point center);

    // The tree. addSubview puts the view on top, taking it from its old superview first. A
    // subtree that leaves its window (or is removed) gives up the first responder it holds.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    bool isDescendantOf(const View& ancestor) const;
    // The window at the root of this view's tree, if any.
    std::shared_ptr<Window> window() const;
    // Called after every move, also when the view lost its superview.
    virtual void didMoveToSuperview() {}
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // Appearance.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color) { backgroundColor_ = color; }
    // A background colour made of a tiled image; replaces the plain colour while set.
    const std::shared_ptr<Image>& backgroundPatternImage() const { return patternImage_; }
    void setBackgroundPatternImage(std::shared_ptr<Image> image) {
        patternImage_ = std::move(image);
    }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // The layer's z position: siblings draw and hit-test in ascending order, ties in tree order.
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // A name for tests, nibs and the simulator.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // Layout: marked views get layoutSubviews in the next layout pass (a run-loop observer) or
    // at layoutIfNeeded; a change of size marks the whole subtree. The base layoutSubviews applies
    // the edge constraints held here.
    void setNeedsLayout();
    // Marks this view and every view below it, as a change of its size does.
    void setNeedsLayoutBelow();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    // Runs the layout pass over every window of the application.
    static void layoutAllWindows();

    // Constraints held by this view on its subviews; applied in its layoutSubviews.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);
    void addConstraints(const std::vector<LayoutConstraint>& constraints);
    const std::vector<LayoutConstraint>& constraints() const { return constraints_; }

    // Drawing: the renderer fills the background, then calls this in the view's own coordinates.
    virtual void drawContent(cairo_t* /*cr*/, const Rect& /*bounds*/) const {}
    // The text a person sees in this view ("" for plain views): dumps and expect-text use it.
    virtual std::string displayText() const { return ""; }

    // Input. hitTest takes a point in this view's coordinates and answers the deepest visible,
    // interactive, non-animating view under it (front-most first). Taps come in through
    // Window::sendTap, which offers them to handleTap.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    Point convertPointToView(Point point, const View* target) const;
    Point convertPointFromView(Point point, const View* source) const;
    Rect convertRectToView(const Rect& rect, const View* target) const;
    // Where this view's coordinate (0, 0) lies in the root view's coordinates.
    Point originInRoot() const;
    std::shared_ptr<View> root();

    // Searches the subtree, this view included, front-most last.
    std::shared_ptr<View> viewWithIdentifier(const std::string& identifier);
    std::shared_ptr<View> viewWithTag(int tag);
    // Subviews in drawing order: ascending z position, ties in tree order.
    std::vector<std::shared_ptr<View>> subviewsInDrawingOrder() const;
    // Whether this view and all its ancestors are shown (not hidden, alpha above 0.01).
    bool isVisibleInTree() const;

    // Animations running on this view's alpha or frame (see Animation).
    bool isAnimating() const { return animationCount_ > 0; }
    void animationBegan() { ++animationCount_; }
    void animationEnded() {
        if (animationCount_ > 0) --animationCount_;
    }

    // The controller whose root view this is.
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
    void setViewController(const std::shared_ptr<ViewController>& controller) {
        controller_ = controller;
    }

    std::shared_ptr<Responder> nextResponder() const override;

protected:
    // A tap at a point in this view's coordinates; answers whether this view took it. Only the
    // window's dispatch calls it, so a view covering this one gets the tap instead.
    virtual bool handleTap(Point /*local*/) { return false; }

private:
    friend class Window;

    void detachFromSuperview();
    // Called as this subtree leaves its window (or its superview).
    void resignFirstResponderWithin();
    void attach(const std::shared_ptr<View>& view, size_t index);
    void applyConstraints();

    Rect frame_;
    Point boundsOrigin_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    std::weak_ptr<ViewController> controller_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    Color backgroundColor_ = Color::clear();
    std::shared_ptr<Image> patternImage_;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    double zPosition_ = 0;
    int tag_ = 0;
    std::string identifier_;
    bool needsLayout_ = true;
    bool translatesMask_ = true;
    std::vector<LayoutConstraint> constraints_;
    int animationCount_ = 0;
};

}  // namespace ui
