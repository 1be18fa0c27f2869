// SPDX-License-Identifier: MIT
// A property page: a plain object that lives for the whole program and gets its window
// only when the sheet first shows it. Until then GetDlgItem finds nothing. Its members
// and controls are exchanged through DoDataExchange, as in the framework it stands for.
#pragma once

#include "AfxLite.h"
#include "DialogTemplate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class CPropertyPage;

// One exchange between a page's members and its controls.
struct CDataExchange {
    CPropertyPage* m_pDlgWnd;
    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls
    QWidget* m_pLastControl = nullptr;

    QWidget* PrepareCtrl(int nIDC);
};

// Text of an edit control. A multi-line control keeps its line breaks as CR LF in the
// member, two characters each, as the system's edit controls give them.
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value);
// Limits the edit control exchanged last to nChars bytes of the ANSI code page (a
// Chinese character counts two), for what the user types or pastes.
void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars);
// Index of the checked button of the radio group that starts at nIDC; -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

class CPropertyPage {
public:
    explicit CPropertyPage(const DialogTemplate& tmpl);
    virtual ~CPropertyPage();
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    // The page's window; null until the page is first shown and after its sheet is gone.
    QWidget* GetSafeHwnd() const { return m_hWnd; }
    QWidget* GetDlgItem(int nID) const;
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    const DialogTemplate& Template() const { return m_template; }
    QString GetCaption() const { return QString::fromUtf8(m_template.caption); }

    // Called by the sheet the first time the page becomes current: creates the window
    // and its controls inside parent, then runs OnInitDialog.
    QWidget* Create(QWidget* parent);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // Fills the controls from the members.
    virtual BOOL OnInitDialog();
    // A push button of the page was clicked.
    virtual void OnCommand(int nID);
    int MessageBox(const QString& text, const QString& caption, UINT nType);

private:
    friend void DDX_Radio(CDataExchange*, int, int&);

    const DialogTemplate& m_template;
    QPointer<QWidget> m_hWnd;
    DialogControls m_controls;
};
