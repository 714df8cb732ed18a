/*
 * TFontChooser::Get returns the chooser set by Install, or a built-in one that shows QFontDialog;
 * Install swaps a single global pointer and hands back the old one.
 */
#include "ui/viewparts/UFontChooser.h"

#include <QFontDialog>

namespace {
class TDialogFontChooser : public TFontChooser {
public:
    bool ChooseFont(TTextFont& font, QWidget* parent) override
    {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font.Font, parent, QStringLiteral("Font"));
        // On cancel the font is left as it was; only Font is assigned, so Charset and Color always
        // stay.
        if (ok)
            font.Font = chosen;
        return ok;
    }
};

TDialogFontChooser DialogChooser;
TFontChooser* Installed = nullptr;
}

TFontChooser& TFontChooser::Get()
{
    return Installed ? *Installed : DialogChooser;
}

TFontChooser* TFontChooser::Install(TFontChooser* chooser)
{
    TFontChooser* previous = Installed;
    Installed = chooser;
    return previous;
}
