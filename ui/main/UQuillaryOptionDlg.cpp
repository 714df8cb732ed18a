/*
 * A modal options dialog with one check box bound to TQuillarySettings::UseLobValueAsName. The box
 * starts from the setting's current value; OK writes it back and saves the settings, while Cancel
 * rejects without touching the setting.
 */
#include "ui/main/UQuillaryOptionDlg.h"

#include "ui/common/UCommandGuard.h"
#include "ui/main/UQuillarySettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

TQuillaryOptionDlg::TQuillaryOptionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QuillaryOptionDlg"));
    setWindowTitle(QStringLiteral("Options"));
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bvl1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    chkUseLobValueAsName = new QCheckBox(
        QStringLiteral("Use LOB Value As Name (For Exported File Name, Ext, SubFolder, etc.)  "), bevel);
    chkUseLobValueAsName->setObjectName(QStringLiteral("chkUseLobValueAsName"));
    // Read once at construction, so a change to the setting while the dialog is open does not
    // show.
    chkUseLobValueAsName->setChecked(TQuillarySettings::UseLobValueAsName);
    auto* bevelLayout = new QVBoxLayout(bevel);
    bevelLayout->addWidget(chkUseLobValueAsName);
    bevelLayout->addStretch();

    btnOKBtn = new QPushButton(QStringLiteral("OK"), this);
    btnOKBtn->setObjectName(QStringLiteral("btnOKBtn"));
    // As the default button, OK is pressed by Enter.
    btnOKBtn->setDefault(true);
    btnCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancelBtn->setObjectName(QStringLiteral("btnCancelBtn"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancelBtn, QDialogButtonBox::RejectRole);
    // OK goes through RunGuarded because saving can throw; Cancel goes straight to reject.
    connect(btnOKBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKBtnClick(); }); });
    connect(btnCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel, 1);
    layout->addWidget(buttons);
    resize(460, 140);
}

void TQuillaryOptionDlg::btnOKBtnClick()
{
    // A file that cannot be written leaves the setting as it was.
    const bool previous = TQuillarySettings::UseLobValueAsName;
    TQuillarySettings::UseLobValueAsName = chkUseLobValueAsName->isChecked();
    try {
        TQuillarySettings::Save();
    } catch (...) {
        TQuillarySettings::UseLobValueAsName = previous;
        // Rethrowing skips accept, so the dialog stays open after a failed save.
        throw;
    }
    // Reached only after a successful save.
    accept();
}
