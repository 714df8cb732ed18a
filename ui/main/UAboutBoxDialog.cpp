/*
 * Builds the fixed-size about dialog: a raised panel with the program icon beside three text rows
 * (product name with the operating system, the formatted version and the home page link), and an
 * OK button that accepts. FormatVersion turns a dotted version string into the shown line. The
 * link is present only when a home page address is set, and activating it opens that address
 * through the user services.
 */
#include "ui/main/UAboutBoxDialog.h"

#include "core/UAppUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UHelpSettings.h"
#include "ui/common/UProgramIcon.h"
#include "ui/common/UControlUtils.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#ifndef QUILLARY_VERSION
// Used when the build defines no version, so the version row reads "Version 0.0 (Release 0 Build
// 0)".
#define QUILLARY_VERSION "0.0.0.0"
#endif

TAboutBoxDialog::TAboutBoxDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBoxDialog"));
    setWindowTitle(QStringLiteral("About"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);

    auto* programIcon = NewPlainLabel(panel);
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The application's icon; the program's own where none was set.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = ProgramIcon();
    // Drawn at 48x48 and pinned to that size; scaled contents keep the pixmap filling the label.
    programIcon->setPixmap(icon.pixmap(48, 48));
    programIcon->setFixedSize(48, 48);
    programIcon->setScaledContents(true);

    ProductName = NewPlainLabel(QStringLiteral("SqliteQuillary (") + ToQ(GetOSName()) + QStringLiteral(")"), panel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    VersionLabel = NewPlainLabel(FormatVersion(QUILLARY_VERSION), panel);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    auto* hyperType = NewPlainLabel(QStringLiteral("HomePage:"), panel);
    hyperType->setObjectName(QStringLiteral("HyperType"));
    HyperLink = new QLabel(panel);
    HyperLink->setTextFormat(Qt::RichText);
    HyperLink->setObjectName(QStringLiteral("HyperLink"));
    const QString address = ToQ(GetHomePageAddress());
    // With no address set, the row shows plain text and gets no link behaviour or click handler.
    if (address.isEmpty()) {
        HyperLink->setText(QStringLiteral("(not set)"));
    } else {
        // The address is HTML-escaped so that it shows literally. The href itself is never read,
        // because HyperLinkClick fetches the address again when the link is activated.
        HyperLink->setText(QStringLiteral("<a href=\"link\" style=\"color:blue\">") + address.toHtmlEscaped() +
                           QStringLiteral("</a>"));
        HyperLink->setCursor(Qt::PointingHandCursor);
        HyperLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(HyperLink, &QLabel::linkActivated, this, [this] { RunGuarded([this] { HyperLinkClick(); }); });
    }
    hyperType->setBuddy(HyperLink);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(VersionLabel);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(hyperType);
    linkRow->addWidget(HyperLink, 1);
    texts->addLayout(linkRow);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(programIcon, 0, Qt::AlignTop);
    panelLayout->addLayout(texts, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // The dialog never gets smaller than 320x150, and a larger size hint wins.
    setFixedSize(sizeHint().expandedTo(QSize(320, 150)));
}

QString TAboutBoxDialog::FormatVersion(const std::string& version)
{
    // Example: "1.2" splits into ["1","2"], is padded to ["1","2","0","0"] and gives "Version 1.2
    // (Release 0 Build 0)"; numbers past the fourth are ignored.
    QStringList numbers = ToQ(version).split(QLatin1Char('.'));
    while (numbers.size() < 4)
        numbers << QStringLiteral("0");
    return QStringLiteral("Version %1.%2 (Release %3 Build %4)").arg(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void TAboutBoxDialog::HyperLinkClick()
{
    const std::string address = GetHomePageAddress();
    // If the address has become empty since the dialog was built, the click does nothing.
    if (!address.empty())
        TUserServices::Get().OpenUrl(address);
}
