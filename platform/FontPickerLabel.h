// How a font picker shows the chosen font on its button.
#pragma once

class wxFontPickerCtrl;

/// Keeps the picker's label written in the chosen font's face and style but at
/// the size of ordinary text, so that a 96 pt font still gives a button of a
/// line's height. Does nothing where the picker is not the native font button.
void KeepFontPickerLabelSize(wxFontPickerCtrl* picker);
