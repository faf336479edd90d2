#pragma once
// Stands for the platform's text-field delegate role: told when editing begins and ends, asked
// whether Return should be handled. Default answers are the platform's.

namespace ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
    virtual void textFieldDidEndEditing(TextField& /*field*/) {}
    virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
};

}  // namespace ui
