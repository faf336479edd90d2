// The toolkit's nib classes, in the order they are registered on first use of the registry.
// Each class registers itself from its own file; the list stays explicit because self-registering
// statics in a static library are dropped by the linker.

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NibRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace ui {

void registerBuiltinClasses(NibRegistry& registry) {
    View::registerNibClass(registry);
    ViewController::registerNibClass(registry);
    NavigationController::registerNibClass(registry);
    Label::registerNibClass(registry);
    Button::registerNibClass(registry);
    ImageView::registerNibClass(registry);
    TextField::registerNibClass(registry);
    ScrollView::registerNibClass(registry);
    TableView::registerNibClass(registry);
    TableViewCell::registerNibClass(registry);
    ActivityIndicator::registerNibClass(registry);
    WebView::registerNibClass(registry);
}

}  // namespace ui
