#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "payment/ThirdPartPayMgr.h"
#include "payment/channels/BaseMgr.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/V_loading.h"
#include "payment/widgets/WayOut.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "tests/payment_ui/PayUiFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PaymentServerPeer.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using foundation::ValueDict;
using foundation::ValueList;

// A web channel reduced to what opens its screen.
class WebChannel : public BaseMgr {
public:
    std::optional<foundation::Url> webUrl() const override {
        return foundation::Url::parse(webUrlText());
    }
    void open() { openWebScreen(); }
};

// The object of that id and the list it is in.
std::pair<Value*, ValueList*> findObject(ValueList& objects, const std::string& id) {
    for (auto& object : objects) {
        if (!object.isDict()) continue;
        auto& dict = object.dict();
        if (auto it = dict.find("id"); it != dict.end() && it->second.stringValue() == id)
            return {&object, &objects};
        if (auto it = dict.find("subviews"); it != dict.end() && it->second.isList()) {
            if (auto found = findObject(it->second.list(), id); found.first) return found;
        }
    }
    return {nullptr, nullptr};
}

bool hasOverlay(ui::View& view) {
    if (dynamic_cast<V_loading*>(&view)) return true;
    for (auto& sub : view.subviews())
        if (hasOverlay(*sub)) return true;
    return false;
}

// One way a damaged frame nib can take a button away; `why` ends the screen's log line.
struct Damage {
    const char* name;
    std::function<void(ValueList& objects, ValueList& siblings, ValueDict& button)> apply;
    const char* why;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> all = {
        {"hidden",
         [](ValueList&, ValueList&, ValueDict& b) {
             b["properties"].dict()["hidden"] = Value(true);
         },
         "cannot be tapped"},
        {"disabled",
         [](ValueList&, ValueList&, ValueDict& b) { b["properties"].dict()["enabled"] = Value(0); },
         "sends no action"},
        {"off the screen",
         [](ValueList&, ValueList&, ValueDict& b) {
             b["frame"] = Value(ValueList{Value(2000), Value(26), Value(64), Value(32)});
         },
         "cannot be tapped"},
        {"covered",
         [](ValueList&, ValueList& siblings, ValueDict& b) {
             // Drawn after the button, over its frame.
             siblings.emplace_back(ValueDict{
                 {"class", Value("View")}, {"id", Value("cover")}, {"frame", b["frame"]}});
         },
         "cannot be tapped"},
        {"wired elsewhere",
         [](ValueList&, ValueList&, ValueDict& b) {
             b["actions"] = Value(ValueList{
                 Value(ValueDict{{"selector", Value("telCall:")}, {"target", Value("owner")}})});
         },
         "does not leave the screen"},
        {"action missing",
         [](ValueList&, ValueList&, ValueDict& b) { b["actions"] = Value(ValueList{}); },
         "sends no action"},
        {"doubled, both unusable",
         [](ValueList&, ValueList& siblings, ValueDict& b) {
             // A second button sends the same action: hidden first, disabled second. The fault
             // told is the first one found.
             ValueDict twin = b;
             twin["id"] = Value(b["id"].stringValue() + "Twin");
             twin["properties"].dict()["enabled"] = Value(0);
             b["properties"].dict()["hidden"] = Value(true);
             siblings.emplace_back(std::move(twin));
         },
         "cannot be tapped"},
        {"holding the screen",
         [](ValueList& objects, ValueList& siblings, ValueDict& b) {
             // Taken out of the screen, the button holds the screen's view: a tap on the screen
             // lands inside the button, yet the button is nowhere on the screen shown.
             Value button(b);
             const std::string id = b["id"].stringValue();
             std::erase_if(siblings, [&](Value& v) {
                 return v.isDict() && v.dict()["id"].stringValue() == id;
             });
             button.dict()["frame"] = Value(ValueList{Value(0), Value(0), Value(568), Value(320)});
             button.dict()["subviews"] = Value(ValueList{objects.front()});
             objects = ValueList{button};
         },
         "cannot be tapped"},
    };
    return all;
}

class NoWayOut : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        bundle = fs::path(home.path()) / "bundle";
        fs::copy(VELLIMOR_SOURCE_DIR "/Resources", bundle, fs::copy_options::recursive);
        ASSERT_TRUE(foundation::Bundle::main().load(bundle.string()));
        root = showRoot();
        gameButton = ui::Button::create({10, 10, 100, 40});
        gameButton->addAction([this](const ui::Button::Sender&) { ++gameTaps; });
        root->view()->addSubview(gameButton);
    }

    fs::path frameNib() const {
        return bundle / "nibs" / (PurchaseViewCtrl::frameNibName() + ".json");
    }
    // The product's frame nib with one button damaged one way.
    void damageFrame(const std::string& button, const Damage& damage) {
        std::ifstream in(fs::path(VELLIMOR_SOURCE_DIR "/Resources/nibs") /
                         (PurchaseViewCtrl::frameNibName() + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = foundation::Json::parse(text.str());
        ASSERT_TRUE(parsed);
        Value nib = *parsed.value;
        auto [target, siblings] = findObject(nib.dict()["objects"].list(), button);
        ASSERT_NE(target, nullptr) << button;
        damage.apply(nib.dict()["objects"].list(), *siblings, target->dict());
        std::ofstream(frameNib(), std::ios::trunc) << foundation::Json::write(nib);
    }
    void restoreFrame() {
        fs::copy_file(fs::path(VELLIMOR_SOURCE_DIR "/Resources/nibs") /
                          (PurchaseViewCtrl::frameNibName() + ".json"),
                      frameNib(), fs::copy_options::overwrite_existing);
    }

    // The game under the centre takes a finger again.
    bool gameTakesTaps() {
        const int before = gameTaps;
        auto hit = tap(*gameButton);
        return hit && hit->isDescendantOf(*gameButton) && gameTaps == before + 1;
    }
    bool present(const std::vector<int>& payTypes = {5, 6}) {
        // Ending a payment releases the core and the callback with it.
        ThirdPartPayMgr::setPayEndCallback(
            [this](int code, const std::string& msg) { ended.emplace_back(code, msg); });
        const bool shown = ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", payTypes, "");
        advance(0.5);
        return shown;
    }
    // Leaves a screen by a button, as a person would.
    void leaveBy(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(button);
        auto hit = tap(*button);
        ASSERT_TRUE(hit && hit->isDescendantOf(*button));
        advance(0.5);
    }
    std::shared_ptr<ui::NavigationController> navigation() {
        return PurchaseStartCtrl::getInstance()->navigationController();
    }
    // Opens a card or web screen over the shown start screen; answers the pushed one, if any.
    std::shared_ptr<PurchaseViewCtrl> open(const std::string& screen) {
        auto start = PurchaseStartCtrl::getInstance();
        if (screen == "card") {
            start->actGamecard(nullptr);
        } else {
            auto channel = std::make_shared<WebChannel>();
            auto bag = start->paramInfo();
            ThirdPartPayMgr::getInstance()->setParamInfo(bag);  // as the order request does
            (*bag)[kPARAM_WEB_URL] = Value(server.url("/pay"));
            channel->pay(bag, nullptr);
            channel->open();
        }
        advance(0.5);
        auto nav = navigation();
        if (!nav || nav->viewControllers().size() < 2) return nullptr;
        return std::dynamic_pointer_cast<PurchaseViewCtrl>(nav->viewControllers().back());
    }

    // A refused screen ends the attempt as a failed order does: the error alert over the
    // start screen, nothing told to the game; its OK takes the alert away.
    void expectRefusalAlert() {
        auto alert = CustomAlert::current();
        ASSERT_TRUE(alert) << "never a silent refusal";
        EXPECT_EQ(foundation::Strings::trim(alert->message()),
                  ThirdPartPayMgr::defaultText(kPAYEND_ERROR));
        EXPECT_TRUE(alert->isDescendantOf(*navigation()->view()));
        EXPECT_TRUE(ended.empty());
        advance(0.3);
        leaveBy(alert->btnOK);
        EXPECT_FALSE(CustomAlert::current());
    }

    fs::path bundle;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Button> gameButton;
    int gameTaps = 0;
    std::vector<std::pair<int, std::string>> ended;
    testsupport::HttpTestServer server;
};

// A damaged frame nib that leaves the start screen without a working Back never presents the
// centre: the payment ends as a failed start does and the game keeps its taps.
TEST_F(NoWayOut, TheStartScreenIsNotShownWithoutBack) {
    for (const auto& damage : damages()) {
        SCOPED_TRACE(damage.name);
        damageFrame("btnBack", damage);
        foundation::Log::clearCapture();
        ended.clear();
        EXPECT_FALSE(present());
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_TRUE(foundation::Log::contains(
            std::string("PurchaseStartCtrl: no way out (the Back button ") + damage.why + ")"))
            << testing::PrintToString(foundation::Log::captured());
        EXPECT_TRUE(foundation::Log::contains("the payment centre is not shown"));
        EXPECT_EQ(ended, (std::vector<std::pair<int, std::string>>{
                             {kPAYEND_ERROR, ThirdPartPayMgr::defaultText(kPAYEND_ERROR)}}));
        EXPECT_TRUE(gameTakesTaps());
    }

    // The start screen hides Close, so a damaged Close keeps nobody in; nor does the whole nib.
    for (const char* button : {"btnClose", ""}) {
        SCOPED_TRACE(button);
        if (*button) {
            damageFrame(button, damages().front());
        } else {
            restoreFrame();
        }
        ended.clear();
        ASSERT_TRUE(present());
        ASSERT_NE(root->presentedViewController(), nullptr);
        leaveBy(PurchaseStartCtrl::getInstance()->btnBack);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(ended, (std::vector<std::pair<int, std::string>>{{kPAYEND_CANCEL, ""}}));
        EXPECT_TRUE(gameTakesTaps());
    }
}

// A card or web screen whose Back or Close is damaged is not pushed and not kept: the start
// screen stays usable, its Back still leaves, and the game gets its taps again.
TEST_F(NoWayOut, ACardOrWebScreenIsNotPushedWithoutBackAndClose) {
    server.route("GET", "/pay", testsupport::Reply{});
    const struct {
        const char* screen;
        const char* className;
        std::function<bool()> freeScreen;
    } screens[] = {{"card", "PurchaseGameCard", &PurchaseGameCard::freeInstance},
                   {"web", "PurchaseWeb", &PurchaseWeb::freeInstance}};
    for (const auto& screen : screens) {
        for (const char* button : {"btnBack", "btnClose"}) {
            for (const auto& damage : damages()) {
                SCOPED_TRACE(std::string(screen.screen) + " " + button + " " + damage.name);
                restoreFrame();
                ASSERT_TRUE(present());
                damageFrame(button, damage);
                foundation::Log::clearCapture();
                ended.clear();
                EXPECT_EQ(open(screen.screen), nullptr);
                EXPECT_EQ(navigation()->viewControllers().size(), 1u);
                const std::string name = std::string(button) == "btnBack" ? "Back" : "Close";
                EXPECT_TRUE(foundation::Log::contains(std::string(screen.className) +
                                                      ": no way out (the " + name + " button " +
                                                      damage.why + ")"))
                    << testing::PrintToString(foundation::Log::captured());
                EXPECT_FALSE(screen.freeScreen()) << "the refused screen is released";
                expectRefusalAlert();
                leaveBy(PurchaseStartCtrl::getInstance()->btnBack);
                EXPECT_EQ(root->presentedViewController(), nullptr);
                EXPECT_TRUE(gameTakesTaps());
            }
        }
        {
            // A frame that no longer loads at all gives the screen no buttons either.
            SCOPED_TRACE(std::string(screen.screen) + " unreadable frame");
            restoreFrame();
            ASSERT_TRUE(present());
            std::ofstream(frameNib(), std::ios::trunc) << "{";
            foundation::Log::clearCapture();
            ended.clear();
            EXPECT_EQ(open(screen.screen), nullptr);
            EXPECT_TRUE(foundation::Log::contains(std::string(screen.className) +
                                                  ": the screen could not be loaded"));
            EXPECT_FALSE(screen.freeScreen());
            expectRefusalAlert();
            leaveBy(PurchaseStartCtrl::getInstance()->btnBack);
            EXPECT_TRUE(gameTakesTaps());
        }
        // Undamaged, the screen is pushed and Back leads out through the start screen.
        SCOPED_TRACE(std::string(screen.screen) + " as the product has it");
        restoreFrame();
        ASSERT_TRUE(present());
        auto shown = open(screen.screen);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->className(), screen.className);
        leaveBy(shown->btnBack);
        EXPECT_EQ(navigation()->viewControllers().size(), 1u);
        leaveBy(PurchaseStartCtrl::getInstance()->btnBack);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_TRUE(gameTakesTaps());
        ThirdPartPayMgr::freeInstance();
    }
}

}  // namespace

namespace {

// A web channel whose screen cannot be left is refused before its order: the server makes no
// order, no overlay stays, the attempt ends with the error alert and the start screen still
// leads out; undamaged, the same tap orders once and shows the page.
TEST_F(NoWayOut, AWebChannelWhoseScreenIsRefusedSendsNoOrderAndEndsWithTheAlert) {
    testsupport::PaymentServerPeer peer;
    ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix());
    sim::Simulator simulator;
    for (const auto& [button, type] : {std::pair{"btnMo9", 4}, std::pair{"btnYibao", 7}}) {
        for (const auto& damage : damages()) {
            SCOPED_TRACE(std::string(button) + " Close " + damage.name);
            restoreFrame();
            peer.clearRequests();
            peer.setOrderReply(testsupport::PaymentServerPeer::successReply(type));
            ASSERT_TRUE(present({type}));
            damageFrame("btnClose", damage);
            ended.clear();
            auto tapped = simulator.tap(button);
            ASSERT_TRUE(tapped) << tapped.message;
            advance(0.5);
            EXPECT_TRUE(peer.orderRequests().empty()) << "no order for a page never shown";
            EXPECT_EQ(navigation()->viewControllers().size(), 1u);
            EXPECT_FALSE(hasOverlay(*navigation()->view())) << "no overlay left";
            expectRefusalAlert();
            leaveBy(PurchaseStartCtrl::getInstance()->btnBack);
            EXPECT_EQ(ended, (std::vector<std::pair<int, std::string>>{{kPAYEND_CANCEL, ""}}));
            EXPECT_TRUE(gameTakesTaps());
        }
        SCOPED_TRACE(std::string(button) + " as the product has it");
        restoreFrame();
        peer.clearRequests();
        ASSERT_TRUE(present({type}));
        ASSERT_TRUE(simulator.tap(button));
        advance(0.5);
        EXPECT_EQ(peer.orderRequests().size(), 1u);
        EXPECT_EQ(navigation()->viewControllers().size(), 2u);
        EXPECT_FALSE(CustomAlert::current());
        ThirdPartPayMgr::freeInstance();
        root->dismissViewControllerAnimated(false);
    }
}

}  // namespace

namespace {

// A view that asks its parent for one more layout the first time it is laid out, as a view
// whose size depends on its children's does.
class AsksAgain : public ui::View {
public:
    void layoutSubviews() override {
        ui::View::layoutSubviews();
        if (asked_++ == 0 && superview()) superview()->setNeedsLayout();
    }

private:
    int asked_ = 0;
};

// A container that places its button only on its second layout.
class PlacesLate : public ui::View {
public:
    std::shared_ptr<ui::Button> button;
    void layoutSubviews() override {
        ui::View::layoutSubviews();
        if (++passes_ >= 2 && button) button->setFrame({10, 10, 60, 30});
    }

private:
    int passes_ = 0;
};

// Exits as a nib wires them: buttons sending one action of the screen, found through that
// action. They are judged as laid out at the size the screen is shown at.
class WayOutJudgement : public payuitest::PayUiFixture {
protected:
    struct Exit {
        bool hidden = false;
        bool enabled = true;
    };
    // A screen-sized root with one button per exit, side by side, each wired to "back:".
    void build(const std::vector<Exit>& exits) {
        screen = ui::View::create({0, 0, 568, 320});
        actions.clear();
        buttons.clear();
        double x = 10;
        for (const auto& e : exits) {
            auto button = ui::Button::create({x, 10, 60, 30});
            x += 80;
            button->setHidden(e.hidden);
            button->setEnabled(e.enabled);
            button->addAction([](const ui::Button::Sender&) {});
            screen->addSubview(button);
            actions.push_back({button, "", "back:", screen});
            buttons.push_back(button);
        }
    }
    WayOut judge(const std::shared_ptr<ui::Button>& named = nullptr) {
        return wayOutBy("back:", *screen, screen.get(), actions, named);
    }

    std::shared_ptr<ui::View> screen;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    std::vector<ui::NibLoader::Action> actions;
};

TEST_F(WayOutJudgement, AnyUsableExitOfTheActionCountsAndTheFirstFaultIsTold) {
    const struct {
        const char* name;
        std::vector<Exit> exits;
        WayOut expected;
    } rows[] = {
        {"one usable", {{}}, WayOut::Usable},
        {"first hidden, second usable", {{true, true}, {}}, WayOut::Usable},
        {"first disabled, second usable", {{false, false}, {}}, WayOut::Usable},
        {"first usable, second hidden", {{}, {true, true}}, WayOut::Usable},
        {"first hidden, second disabled", {{true, true}, {false, false}}, WayOut::CannotBeTapped},
        {"first disabled, second hidden", {{false, false}, {true, true}}, WayOut::SendsNothing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        build(row.exits);
        EXPECT_EQ(judge(), row.expected);
    }
    // Nothing wired to the action: the button meant for it is judged.
    build({});
    EXPECT_EQ(judge(), WayOut::Missing);
    auto named = ui::Button::create({10, 10, 60, 30});
    named->addAction([](const ui::Button::Sender&) {});
    screen->addSubview(named);
    EXPECT_EQ(judge(named), WayOut::SendsElsewhere);
}

// A layout pass may move views that were laid out before it: the judgement waits for the
// layout to settle, as the window's layout pass does before the screen shows.
TEST_F(WayOutJudgement, TheExitIsJudgedWhereTheLayoutLeavesIt) {
    build(std::vector<Exit>(1));
    auto container = std::make_shared<PlacesLate>();
    container->setFrame({0, 0, 568, 320});
    auto asks = std::make_shared<AsksAgain>();
    asks->setFrame({0, 300, 10, 10});
    screen->addSubview(container);
    container->addSubview(asks);
    auto button = buttons.front();
    container->addSubview(button);
    container->button = button;
    button->setFrame({0, 400, 60, 30});  // below the screen until placed
    EXPECT_EQ(judge(), WayOut::Usable);
    EXPECT_EQ(button->frame(), (ui::Rect{10, 10, 60, 30}));
}

// A pushed screen is shown below the navigation bar when the bar shows: an exit in the bar's
// height at the bottom of the window cannot be tapped there.
TEST_F(WayOutJudgement, APushedScreenIsJudgedAtTheSizeBelowAShownBar) {
    auto root = showRoot();
    auto first = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::create(first);
    root->presentViewController(navigation, false);
    advance(0.5);
    const ui::Size window = navigation->view()->bounds().size;
    for (bool barHidden : {true, false}) {
        SCOPED_TRACE(barHidden ? "bar hidden" : "bar shown");
        navigation->setNavigationBarHidden(barHidden);
        const ui::Size shown = PurchaseViewCtrl::shownSize(navigation);
        EXPECT_EQ(shown.width, window.width);
        EXPECT_EQ(shown.height,
                  window.height - (barHidden ? 0 : ui::NavigationController::kBarHeight));
        // Back at the very bottom of the window, as a nib pinned to the bottom places it.
        build(std::vector<Exit>(1));
        screen->setFrame({{0, 0}, shown});
        buttons.front()->setFrame({10, window.height - 30, 60, 30});
        EXPECT_EQ(judge(), barHidden ? WayOut::Usable : WayOut::CannotBeTapped);
    }
    ui::Size unshown = PurchaseViewCtrl::shownSize(
        ui::NavigationController::create(std::make_shared<ui::ViewController>()));
    EXPECT_EQ(unshown, PurchaseViewCtrl::landscapeFrame().size) << "not shown yet: landscape";
}

}  // namespace
