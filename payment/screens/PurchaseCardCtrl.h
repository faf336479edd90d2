#pragma once

#include <memory>
#include <string>
#include <vector>

#include "payment/screens/GamecardContent.h"
#include "payment/screens/PurchaseTypeList.h"
#include "payment/screens/PurchaseViewCtrl.h"
#include "platform/foundation/NotificationCenter.h"

// What the two card screens share: the card type list on the left, the card form on the right,
// Back to the start screen and Close to cancel the payment. The concrete screens name their
// card types and the pay type their form hands to the core.
class PurchaseCardCtrl : public PurchaseViewCtrl {
public:
    using PurchaseViewCtrl::PurchaseViewCtrl;
    ~PurchaseCardCtrl() override;

    // The card types offered, in list order; the first is shown first.
    virtual std::vector<int> cardTypes() const = 0;
    // The pay type the form hands to the core.
    virtual int payType() const = 0;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The list's selection: the form switches to that card type.
    void leftListDidChanged(const foundation::Value& type);
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);

    void back() override;
    void close() override;

    std::shared_ptr<PurchaseTypeList> gameCardList;
    std::shared_ptr<GamecardContent> gameCardContent;

    // The list's identifier, by which scenarios pick a card type.
    static constexpr const char* kCardTypeListId = "cardTypeList";
    // The column background's rounded border (2 points wide, corners of radius 10) lies within
    // this distance of its edges: a list inset by it, selected row and indicator included, paints
    // nothing over the border. On system 7 and later the frame nib leaves that room around the
    // list's container; before 7 the list is inset from the background by it.
    static constexpr double kColumnBorderInset = 5;
    // The list's indicator colour, set on every appearance.
    static constexpr ui::Color kScrollerTint{234 / 255.0, 181 / 255.0, 101 / 255.0, 1.0};
};
