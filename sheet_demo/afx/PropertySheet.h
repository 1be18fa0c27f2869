// SPDX-License-Identifier: MIT
// A property sheet: a modal dialog with one tab per page and the buttons OK, Cancel,
// Apply and Help. A page's window is made the first time its tab becomes current.
#pragma once

#include "AfxLite.h"
#include "AfxRes.h"

#include <QDialog>
#include <QList>

class CPropertyPage;
class QPushButton;
class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(const QString& caption, QWidget* pParentWnd = nullptr, UINT iSelectPage = 0);

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const { return m_pages.value(nPage, nullptr); }
    BOOL SetActivePage(int nPage);
    int GetActiveIndex() const;

    // Builds the window and shows the first page, then runs the sheet's loop until it is
    // closed by OK (IDOK), Cancel or its close box (IDCANCEL).
    int DoModal();

    void SetWindowText(const QString& text) { setWindowTitle(text); }
    // The sheet's own buttons by number (IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP), and the tabs.
    QPushButton* GetDlgItem(int nID) const;
    QTabWidget* GetTabControl() const { return m_pTabs; }

protected:
    virtual BOOL OnInitDialog();

private:
    void showPage(int nPage);

    QList<CPropertyPage*> m_pages;
    UINT m_nStartPage;
    QTabWidget* m_pTabs = nullptr;
    QList<QWidget*> m_tabPanes;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pHelp = nullptr;
};
