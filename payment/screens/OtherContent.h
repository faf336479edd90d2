#pragma once

#include <memory>
#include <string>

#include "payment/screens/ChannelButtonPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// The channel panel without the recommended row.
class OtherContent : public ChannelButtonPanel {
public:
    OtherContent();
    std::string className() const override { return "OtherContent"; }

    // Appends "_pad" to the nib name on a pad.
    static std::shared_ptr<OtherContent> viewWithNib(const std::string& nibName);

    // Outlets besides the channel buttons.
    std::shared_ptr<ui::Label> topLabel;

protected:
    bool readyForLayout() const override { return btnAlipay != nullptr; }
    std::shared_ptr<ui::Button> buttonZero() const override { return detached_; }
    void placeHeader(double row, double col, bool pad) override;

private:
    // Number 0 of the button table: a plain button in no view.
    std::shared_ptr<ui::Button> detached_;
};
