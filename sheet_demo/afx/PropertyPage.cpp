// SPDX-License-Identifier: MIT
// Property pages: their windows, made on first display, and the data exchange.
#include "PropertyPage.h"

#include "AnsiText.h"
#include "LineEnds.h"
#include "LongTextBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

namespace {

// The limit of DDV_MaxChars: the fields hold byte strings of the ANSI code page, where a
// Chinese character takes two bytes, so the limit counts those bytes, not characters.
// Of a text put in beyond it, as much is kept as fits (the characters just put in
// stand before the cursor), as the system's edit controls do with their limit.
class AnsiLimitValidator : public QValidator {
public:
    AnsiLimitValidator(int maxBytes, QLineEdit* edit)
        : QValidator(edit), m_maxBytes(static_cast<size_t>(maxBytes)),
          m_lastAccepted(edit->text()) {
        // QLineEdit asks the validator about a text set whole by setText (from code, or an
        // assistive tool's insertion), but keeps it even when it is Invalid: only a
        // user's edit is undone. Such a text is cut here, right after it arrives.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
            if (edit->validator() != this || fits(text))
                return;
            QString kept = text;
            int pos = cut(kept);
            m_lastAccepted = kept;
            edit->setText(kept);
            edit->setCursorPosition(pos);
        });
    }
    int maxBytes() const { return static_cast<int>(m_maxBytes); }

    State validate(QString& input, int& pos) const override {
        if (fits(input)) {
            m_lastAccepted = input;
            return Acceptable;
        }
        QString kept = input;
        const int keptPos = cut(kept);
        // Nothing of the edit fits: refused whole, which keeps the field's undo history.
        if (kept == m_lastAccepted)
            return Invalid;
        input = std::move(kept);
        pos = keptPos;
        m_lastAccepted = input;
        return Acceptable;
    }

private:
    bool fits(const QString& text) const { return ToAnsi(text).size() <= m_maxBytes; }

    // Cuts what was put in to what fits beside the rest, and gives the cursor behind it.
    // What was put in is what differs from the last text accepted, however it came:
    // typed, pasted, committed by an input method, or set whole, which puts the cursor
    // at the end. Where even the rest does not fit, the longest start that does is kept.
    int cut(QString& text) const {
        const QString& last = m_lastAccepted;
        qsizetype head = 0;
        while (head < text.size() && head < last.size() && text[head] == last[head])
            ++head;
        qsizetype tail = 0;
        while (tail < text.size() - head && tail < last.size() - head &&
               text[text.size() - 1 - tail] == last[last.size() - 1 - tail])
            ++tail;
        if (tail > 0 && text[text.size() - tail].isLowSurrogate())
            --tail; // never between the halves of a surrogate pair
        const qsizetype end = text.size() - tail;
        const QStringView before = QStringView(text).left(end);
        const QStringView after = QStringView(text).mid(end);
        const size_t afterBytes = ToAnsi(after.toString()).size();
        if (afterBytes > m_maxBytes) {
            text.truncate(AnsiPrefixFitting(text, m_maxBytes));
            return static_cast<int>(text.size());
        }
        const qsizetype keep = AnsiPrefixFitting(before, m_maxBytes - afterBytes);
        text = before.left(keep).toString() + after.toString();
        return static_cast<int>(keep);
    }

    size_t m_maxBytes;
    mutable QString m_lastAccepted;
};

} // namespace

QWidget* CDataExchange::PrepareCtrl(int nIDC) {
    m_pLastControl = m_pDlgWnd->GetDlgItem(nIDC);
    return m_pLastControl;
}

void DDX_Text(CDataExchange* pDX, int nIDC, QString& value) {
    QWidget* control = pDX->PrepareCtrl(nIDC);
    // A control that already holds the text is left alone: every exchange writes every
    // member back, and setting a long text again would lay it all out anew for nothing
    // (and put the cursor back at the start).
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (pDX->m_bSaveAndValidate)
            value = edit->text();
        else if (edit->text() != value)
            edit->setText(value);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
        if (pDX->m_bSaveAndValidate) {
            value = LineEnds::toCrLf(LongTextBox::text(multi));
        } else {
            const QString text = LineEnds::fromCrLf(value);
            if (LongTextBox::text(multi) != text)
                LongTextBox::setText(multi, text);
        }
    }
}

void DDV_MaxChars(CDataExchange* pDX, const QString&, int nChars) {
    // The limit holds for typing; a longer text already there is not cut, and is left to
    // the handler's own checks.
    auto* edit = qobject_cast<QLineEdit*>(pDX->m_pLastControl);
    if (!edit)
        return;
    const auto* limit = dynamic_cast<const AnsiLimitValidator*>(edit->validator());
    if (limit && limit->maxBytes() == nChars)
        return;
    if (ToAnsi(edit->text()).size() <= static_cast<size_t>(nChars))
        edit->setValidator(new AnsiLimitValidator(nChars, edit));
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    QWidget* first = pDX->PrepareCtrl(nIDC);
    if (!first)
        return;
    // The group: the radio buttons from nIDC on, up to the next control that starts a group.
    std::vector<QRadioButton*> group;
    bool inGroup = false;
    for (const auto& entry : pDX->m_pDlgWnd->m_controls.inOrder) {
        if (entry.widget == first) {
            inGroup = true;
        } else if (inGroup && (entry.tmpl->group || entry.tmpl->kind != ControlKind::AutoRadio)) {
            break;
        }
        if (inGroup)
            group.push_back(qobject_cast<QRadioButton*>(entry.widget));
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i] && group[i]->isChecked())
                value = static_cast<int>(i);
        }
        return;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        if (!group[i])
            continue;
        // An automatic button will not uncheck itself; lift that while setting the group.
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(static_cast<int>(i) == value);
        group[i]->setAutoExclusive(true);
    }
}

CPropertyPage::CPropertyPage(const DialogTemplate& tmpl) : m_template(tmpl) {}

CPropertyPage::~CPropertyPage() = default;

QWidget* CPropertyPage::GetDlgItem(int nID) const {
    if (!m_hWnd)
        return nullptr;
    return m_controls.byId.value(nID, nullptr);
}

BOOL CPropertyPage::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx{this, bSaveAndValidate};
    DoDataExchange(&dx);
    return TRUE;
}

QWidget* CPropertyPage::Create(QWidget* parent) {
    if (m_hWnd)
        return m_hWnd;
    auto* window = new QWidget(parent);
    window->setObjectName(QStringLiteral("IDD_%1").arg(m_template.id));
    m_controls = CreateDialogControls(window, m_template);
    m_hWnd = window;
    for (const auto& entry : m_controls.inOrder) {
        if (auto* button = qobject_cast<QPushButton*>(entry.widget)) {
            const int id = entry.tmpl->id;
            QObject::connect(button, &QPushButton::clicked, window, [this, id] { OnCommand(id); });
        }
    }
    OnInitDialog();
    window->show();
    return window;
}

void CPropertyPage::DoDataExchange(CDataExchange*) {}

BOOL CPropertyPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CPropertyPage::OnCommand(int) {}

int CPropertyPage::MessageBox(const QString& text, const QString& caption, UINT nType) {
    return AfxShowMessage(m_hWnd, text, caption, nType);
}
