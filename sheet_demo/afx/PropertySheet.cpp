// SPDX-License-Identifier: MIT
// The property sheet's window, buttons and page switching.
#include "PropertySheet.h"

#include "PropertyPage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertySheet::CPropertySheet(const QString& caption, QWidget* pParentWnd, UINT iSelectPage)
    : QDialog(pParentWnd), m_nStartPage(iSelectPage) {
    setWindowTitle(caption);
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    // The sheet only keeps the pointer. The page's window is made later, when its tab is first
    // shown.
    m_pages.append(pPage);
}

BOOL CPropertySheet::SetActivePage(int nPage) {
    // Before OnInitDialog has run there are no tabs, so every index fails. Only 0 to count - 1 is
    // accepted.
    if (!m_pTabs || nPage < 0 || nPage >= m_pTabs->count())
        return FALSE;
    m_pTabs->setCurrentIndex(nPage);
    return TRUE;
}

int CPropertySheet::GetActiveIndex() const {
    return m_pTabs ? m_pTabs->currentIndex() : -1;
}

QPushButton* CPropertySheet::GetDlgItem(int nID) const {
    switch (nID) {
    case IDOK:
        return m_pOk;
    case IDCANCEL:
        return m_pCancel;
    case ID_APPLY_NOW:
        return m_pApply;
    case IDHELP:
        return m_pHelp;
    default:
        return nullptr;
    }
}

int CPropertySheet::DoModal() {
    // The window is built only once. A later DoModal reuses the tabs and pages already made.
    if (!m_pTabs)
        OnInitDialog();
    // Every result other than Accepted, including the close box, is reported as IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CPropertySheet::OnInitDialog() {
    // Every tab is as large as the largest page, as the pages are not made yet.
    QSize pageSize;
    // Sizes grow per dimension: pages of 300x200 and 250x260 px give panes of 300x260.
    for (CPropertyPage* page : m_pages)
        pageSize = pageSize.expandedTo(DialogSizePx(page->Template()));

    m_pTabs = new QTabWidget(this);
    for (CPropertyPage* page : m_pages) {
        // The pane is made without a parent; addTab reparents it to the tab widget, and the page's
        // window is later created inside it.
        auto* pane = new QWidget;
        pane->setFixedSize(pageSize);
        m_tabPanes.append(pane);
        m_pTabs->addTab(pane, page->GetCaption());
    }

    m_pOk = new QPushButton(QStringLiteral("确定"), this);
    m_pCancel = new QPushButton(QStringLiteral("取消"), this);
    m_pApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    m_pHelp = new QPushButton(QStringLiteral("帮助"), this);
    m_pOk->setObjectName(QStringLiteral("IDOK"));
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_pApply->setObjectName(QStringLiteral("ID_APPLY_NOW"));
    m_pHelp->setObjectName(QStringLiteral("IDHELP"));
    m_pOk->setDefault(true);
    // No page reports changes, so there is never anything to apply.
    m_pApply->setEnabled(false);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pHelp, &QPushButton::clicked, this, [] {
        if (CWinApp* app = AfxGetApp())
            app->OnHelp();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_pOk, m_pCancel, m_pApply, m_pHelp})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout's hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A start page past the end falls back to the first: iSelectPage 5 with 3 pages starts at 0.
    const int start = static_cast<int>(m_nStartPage) < m_pages.size() ? m_nStartPage : 0;
    m_pTabs->setCurrentIndex(start);
    // The start page is created directly, and the signal is connected only afterwards. From then
    // on, every later tab change creates its page on demand.
    showPage(start);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CPropertySheet::showPage);
    return TRUE;
}

void CPropertySheet::showPage(int nPage) {
    if (nPage < 0 || nPage >= m_pages.size())
        return;
    CPropertyPage* page = m_pages[nPage];
    if (!page->GetSafeHwnd())
        page->Create(m_tabPanes[nPage]);
}
