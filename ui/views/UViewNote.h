#pragma once
// The one-line note a view shows above its editor when it cannot show or
// edit the value as it is (why, and which view can), with an optional
// "Show all" button for a value shown only in part. Hidden when empty.
#include <QWidget>

class QLabel;
class QPushButton;

class TViewNote : public QWidget {
    Q_OBJECT
public:
    explicit TViewNote(QWidget* parent = nullptr);
    // Shows the note; the button only when showAll is true.
    void ShowNote(const QString& text, bool showAll = false);
    void HideNote();
    QString Text() const;
    bool OffersShowAll() const;

Q_SIGNALS:
    void ShowAllRequested();

private:
    QLabel* Label;
    QPushButton* ShowAllButton;
};
