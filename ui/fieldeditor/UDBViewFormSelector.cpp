/*
 * Builds the views of a field editor window, one tab per view, and picks the tab that shows the
 * current value. AddForm puts an empty sheet on the page control and creates the view inside it
 * through a factory. Each selector kind calls AddForm from CreateForms and ends on page 0. The
 * blob selector's ChooseForm reads a sample of the value through the data link and lets
 * ChooseBlobView pick a view kind. It then maps that kind to the first matching tab, falling back
 * to DefaultFormIndex. Leaving a page posts a modified view, and the blob selector also clears the
 * view being left.
 */
#include "ui/fieldeditor/UDBViewFormSelector.h"

#include "ui/views/UAlterBinaryHexDBViewForm.h"
#include "ui/views/UAlterBlobHexDBViewForm.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/views/UJsonDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/USimpleRichDBViewForm.h"
#include "ui/fieldeditor/ULobContentSniffer.h"
#include "ui/fieldeditor/UViewChoice.h"
#include "ui/views/UXmlDBViewForm.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
template <typename T>
TDBViewFormSelector::TFormFactory Make()
{
    // The factory gets the sheet as the view's parent; AddForm then puts the view into the sheet's
    // layout.
    return [](QWidget* sheet) -> TDBViewForm* { return new T(sheet); };
}
}

TDBViewForm* TDBViewFormSelector::FormAt(int index) const
{
    // A negative or past-the-end index gives null instead of reading outside Forms. This includes
    // the -1 that a page control reports when it has no tabs.
    if (index < 0 || index >= FormCount())
        return nullptr;
    // Entry i belongs to page i, so a tab index can be used directly; the entry's form may be null
    // if its view failed to be created.
    return Forms[static_cast<size_t>(index)].second;
}

QString TDBViewFormSelector::CaptionAt(int index) const
{
    if (index < 0 || index >= FormCount())
        return QString();
    return Forms[static_cast<size_t>(index)].first;
}

TDBViewForm* TDBViewFormSelector::CurrentForm() const
{
    return PageControl ? FormAt(PageControl->currentIndex()) : nullptr;
}

void TDBViewFormSelector::SetActivePage(int index)
{
    if (!PageControl || index < 0 || index >= PageControl->count())
        return;
    // The blocker keeps currentChanged from firing, so a change made here does not run the
    // window's page-change handling.
    const QSignalBlocker blocker(PageControl);
    PageControl->setCurrentIndex(index);
}

void TDBViewFormSelector::BeforePageChange(TDBViewForm* leaving)
{
    if (leaving)
        leaving->PostIfModified();
}

void TDBViewFormSelector::AddForm(int imageIndex, const TFormFactory& create)
{
    auto* sheet = new QWidget(PageControl);
    sheet->setProperty("imageIndex", imageIndex);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    int page;
    {
        // Adding the first tab makes it current; blocking keeps that from being reported as a page
        // change before the view exists.
        const QSignalBlocker blocker(PageControl);
        page = PageControl->addTab(sheet, QString());
    }
    // A failing factory still leaves its tab, hidden and with a null entry, so every later page
    // keeps index i equal to entry i.
    try {
        TDBViewForm* form = create(sheet);
        layout->addWidget(form);
        form->show();
        // The view's window title becomes the tab caption and is also kept in Forms for CaptionAt.
        PageControl->setTabText(page, form->windowTitle());
        Forms.emplace_back(form->windowTitle(), form);
    } catch (const std::exception&) {
        PageControl->setTabVisible(page, false);
        Forms.emplace_back(QString(), nullptr);
    }
}

void TStringDBViewFormSelector::CreateForms()
{
    AddForm(viMemo, Make<TMemoDBViewForm>());
    SetActivePage(0);
}

void TBinaryDBViewFormSelector::CreateForms()
{
    AddForm(viHex, Make<TAlterBinaryHexDBViewForm>());
    SetActivePage(0);
}

int TBlobDBViewFormSelector::DefaultFormIndex() const
{
    // The hex view is the fallback; the result is -1 if no hex view was created, and ChooseForm
    // then uses page 0.
    return IndexOfFormClass<TAlterBlobHexDBViewForm>();
}

void TBlobDBViewFormSelector::CreateForms()
{
    AddForm(viMemo, Make<TMemoDBViewForm>());
    AddForm(viRich, Make<TSimpleRichDBViewForm>());
    AddForm(viXml, Make<TXmlDBViewForm>());
    AddForm(viHtml, Make<THtmlDBViewForm>());
    AddForm(viJson, Make<TJsonDBViewForm>());
    AddForm(viImage, Make<TAlterImageDBViewForm>());
    AddForm(viHex, Make<TAlterBlobHexDBViewForm>());
    SetActivePage(0);
}

void TBlobDBViewFormSelector::ChooseForm()
{
    // Without a bound field there is nothing to sample, so the active page stays as it is.
    if (!DataLink || !DataLink->HasField())
        return;
    // A sample of the value, not the value: its first bytes, and its last
    // ones for the XML test of a text (read by parts where the cursor can).
    const TFieldType kind = DataLink->GetFieldKind();
    const bool isNull = DataLink->IsNull();
    TValueSample sample;
    if (!isNull) {
        sample.Size = DataLink->GetSize();
        sample.Head = DataLink->ReadPart(0, ViewSampleHeadSize);
        // Tail is read only for text large-object kinds. It is cut from Head when Head already
        // holds the whole value; otherwise it is read from offset Size minus ViewSampleTailSize.
        if (IsTextLobFieldType(kind))
            sample.Tail = sample.IsWhole() ? sample.Head.right(ViewSampleTailSize)
                                           : DataLink->ReadPart(sample.Size - ViewSampleTailSize, ViewSampleTailSize);
    }
    const bool hasImageView = FindForm<TAlterImageDBViewForm>() != nullptr;
    // Lazy, so the picture header is tested only if ChooseBlobView asks, and never when no image
    // view exists.
    const auto isPicture = [&] { return hasImageView && IsPictureHeader(sample.Head, sample.IsWhole()); };
    const TViewKind view = ChooseBlobView(kind, isNull, sample, isPicture);
    int index = -1;
    switch (view) {
    case TViewKind::Memo: index = IndexOfFormClass<TMemoDBViewForm>(); break;
    case TViewKind::Rich: index = IndexOfFormClass<TSimpleRichDBViewForm>(); break;
    case TViewKind::Xml: index = IndexOfFormClass<TXmlDBViewForm>(); break;
    case TViewKind::Html: index = IndexOfFormClass<THtmlDBViewForm>(); break;
    case TViewKind::Json: index = IndexOfFormClass<TJsonDBViewForm>(); break;
    case TViewKind::Image: index = IndexOfFormClass<TAlterImageDBViewForm>(); break;
    // No lookup for Hex: index stays -1 and falls to DefaultFormIndex, which finds the hex view.
    case TViewKind::Hex: break;
    }
    if (index < 0)
        index = DefaultFormIndex();
    // Page 0 is the last resort when even the default view is missing.
    SetActivePage(index < 0 ? 0 : index);
}

void TBlobDBViewFormSelector::BeforePageChange(TDBViewForm* leaving)
{
    TDBViewFormSelector::BeforePageChange(leaving);
    // By this point the base has posted a modified value, so the blob view can drop what it shows.
    if (leaving)
        leaving->ClearView();
}
