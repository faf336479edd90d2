#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One selectable amount of the card form: the amount in whole yuan and the title its button
// shows.
class OPrice {
public:
    static std::shared_ptr<OPrice> obj() { return std::make_shared<OPrice>(); }

    const std::string& priceTitle() const { return priceTitle_; }
    void setPriceTitle(std::string title) { priceTitle_ = std::move(title); }
    uint64_t num() const { return num_; }
    void setNum(uint64_t num) { num_ = num; }

private:
    std::string priceTitle_;
    uint64_t num_ = 0;
};
