#pragma once
// How screen readers learn our controls' names and values, as the
// accessibility bridge reports them (QAccessibleInterface).
class QLabel;
class QMenu;
class QString;
class QWidget;

// Installs the interfaces below. Call after the application object exists;
// calling again changes nothing.
//
// A combo box is announced as the bridge of this platform announces it: its
// name is its current text (the edit field's text when editable), its label
// comes through the labelled-by relation: every label in its window whose
// buddy it is, else the caption given with SetAccessibleCaption. The list of
// items and the edit field stay its children, and choosing an item of the
// list through the bridge (selecting it while the list is closed) makes it
// the current item as a click in the list does. A name given in code is the
// description.
//
// A widget given a pop-up menu with SetAccessiblePopup lists the menu as its
// last child while the menu is open, so that its entries can be found.
//
// A link label is a link to a reader while it is enabled, its caption
// otherwise.
//
// While a reader listens, a line edit that takes the focus by Tab or a
// shortcut is told to it as focused before its text is selected.
//
// A password field tells a reader that characters were typed, never which
// (UAccessiblePassword.h).
void InstallAccessibleNames();

// Makes the label the control's buddy. The bridge finds a buddy label only
// among the control's siblings: when the label lives elsewhere (a field
// inside a panel of its own), the control takes the label's text as its
// accessible name, unless it already has one. The edit field of an editable
// combo box takes the label's text as its name. Names taken from the label
// follow it when SetLabelCaption changes its text.
void SetLabelBuddy(QLabel* label, QWidget* control);

// Sets the label's text and the names taken from it.
void SetLabelCaption(QLabel* label, const QString& caption);

// The caption beside a combo box that is not a label whose buddy it is (a
// group box, a radio button): the combo box is labelled by it.
void SetAccessibleCaption(QWidget* combo, QWidget* caption);

// The pop-up menu of a container widget (see InstallAccessibleNames). Call
// before the widget is shown.
void SetAccessiblePopup(QWidget* owner, QMenu* menu);

// Tells a screen reader the text at once, without moving the focus: a
// notification (an object of that role, named by the text) shows inside the
// window for a while. Nothing is drawn.
void Announce(QWidget* window, const QString& text);
// Announces the text a moment later, once the focus that moves now has been
// told: a reader (Orca) cuts a notification short when a focus comes after
// it. Nothing is said when the window is gone by then.
void AnnounceAfterFocus(QWidget* window, const QString& text);
// Takes back what the window announced, if it still shows.
void ClearAnnouncement(QWidget* window);
// The text last announced in the window (empty when none is shown).
QString AnnouncedText(const QWidget* window);

// A label's caption as a name: no "&" accelerator, no trailing ":" or blanks.
QString LabelCaptionAsName(const QString& caption);
