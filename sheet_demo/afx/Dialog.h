// SPDX-License-Identifier: MIT
// A dialog on a template, run modally with DoModal: its initialisation may end the
// run before the window was ever shown, and its destruction is announced by OnDestroy.
// Key-up messages posted to it from any thread arrive at OnKeyUp on the UI thread.
#pragma once

#include "AfxLite.h"
#include "DialogTemplate.h"

#include <QDialog>
#include <QEvent>

// The key-up message: a custom event carrying the key code, posted with
// QCoreApplication::postEvent, which is safe from any thread.
class KeyUpEvent : public QEvent {
public:
    static QEvent::Type eventType();
    explicit KeyUpEvent(UINT nChar) : QEvent(eventType()), m_nChar(nChar) {}
    UINT m_nChar;
};

class CDialog : public QDialog {
    Q_OBJECT
public:
    CDialog(const DialogTemplate& tmpl, QWidget* pParent = nullptr);

    // Initialises the dialog; if the initialisation did not end it, shows it and runs
    // its loop. Then the window is destroyed (OnDestroy) and the result returned.
    int DoModal();
    void EndDialog(int nResult);

    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnDestroy() {}
    virtual void OnOK() { EndDialog(1); }

    bool event(QEvent* e) override;

private:
    bool m_bEnded = false;
    int m_nModalResult = -1;
};
