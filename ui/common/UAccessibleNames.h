#pragma once
// The names that screen readers announce for our controls, as the
// accessibility bridge reports them (QAccessibleInterface::text(Name)).
class QLabel;
class QString;
class QWidget;

// The bridge of this platform names a combo box by its current text, so a
// screen reader hears "id" for the file-name field. Once installed, a combo
// box is named by its accessible name, else by the text of the label whose
// buddy it is (anywhere in its window); its value stays its current text.
// Call after the application object exists; calling again changes nothing.
void InstallAccessibleNames();

// Makes the label the control's buddy. The bridge finds a buddy label only
// among the control's siblings: when the label lives elsewhere (a field
// inside a panel of its own), the control takes the label's text as its
// accessible name, unless it already has one.
void SetLabelBuddy(QLabel* label, QWidget* control);

// A label's caption as a name: no "&" accelerator, no trailing ":" or blanks.
QString LabelCaptionAsName(const QString& caption);
