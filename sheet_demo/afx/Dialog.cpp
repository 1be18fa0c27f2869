// SPDX-License-Identifier: MIT
// The modal run of a template dialog.
#include "Dialog.h"

QEvent::Type KeyUpEvent::eventType() {
    // The event type is registered only on the first call, and the static keeps that number for
    // every later KeyUpEvent and for the check in event.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CDialog::CDialog(const DialogTemplate& tmpl, QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QString::fromUtf8(tmpl.caption));
    setFont(DialogFont(tmpl));
    resize(DialogSizePx(tmpl));
}

int CDialog::DoModal() {
    m_bEnded = false;
    m_nModalResult = -1;
    OnInitDialog();
    // If OnInitDialog called EndDialog, the loop is skipped and the result it set is returned
    // without the window ever being shown.
    if (!m_bEnded)
        m_nModalResult = exec();
    OnDestroy();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
    m_bEnded = true;
    m_nModalResult = nResult;
    // Before exec has shown the window there is no loop to end, so only the flag and result are
    // kept for DoModal.
    if (isVisible())
        done(nResult);
}

void CDialog::OnKeyUp(UINT, UINT, UINT) {}

bool CDialog::event(QEvent* e) {
    if (e->type() == KeyUpEvent::eventType()) {
        OnKeyUp(static_cast<KeyUpEvent*>(e)->m_nChar, 0, 0);
        return true;
    }
    return QDialog::event(e);
}
