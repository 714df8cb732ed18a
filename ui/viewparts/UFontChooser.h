#pragma once
// The font dialog behind a small seam, so that tests answer it. The
// default shows QFontDialog; the colour of the font is kept as given.
#include "ui/viewparts/UFontString.h"

class QWidget;

class TFontChooser {
public:
    virtual ~TFontChooser() = default;
    // Starts with the given font; true and the choice in font when confirmed.
    virtual bool ChooseFont(TTextFont& font, QWidget* parent) = 0;

    static TFontChooser& Get();
    // Installs an implementation (none: the dialog again); returns the
    // previous one. The caller keeps ownership.
    static TFontChooser* Install(TFontChooser* chooser);
};
