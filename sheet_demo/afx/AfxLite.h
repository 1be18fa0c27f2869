// SPDX-License-Identifier: MIT
// The few pieces of the Windows application framework the demo is written against,
// mapped onto Qt: its integer types, message box flags, and the application object.
#pragma once

#include <QString>

class QWidget;

using BOOL = int;
using UINT = unsigned int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Message box flags: MB_OK is an OK button without icon, MB_ICONERROR adds the error icon.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_ICONERROR = 0x10;

// A modal message box owned by `owner`; every box of the program goes through here.
int AfxShowMessage(QWidget* owner, const QString& text, const QString& caption, UINT type);

// The application object: one per program, built before main runs.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // The standard Help command: shows the program's help text in a box under the
    // program's help title (an OK button, no icon); nothing when it has no help text.
    void OnHelp();

    QWidget* m_pMainWnd = nullptr;

protected:
    // Set by the program's application class.
    QString m_strHelpTitle;
    QString m_strHelpText;
};

CWinApp* AfxGetApp();
