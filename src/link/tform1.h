#pragma once

#include "failureboundary.h"
#include "httpcomponent.h"
#include "modalservices.h"
#include "pictures.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>

class LineBuffer;
class LinkListModel;
class PageBuffer;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeView;
class SaveBuffer;
class UrlListModel;

// The unit's strings: the code of the last header read, the address of the
// version-check page and the program version. Empty until set.
extern QByteArray ResponseCode;
extern QString VersionPageURL;
extern QString ProgramVersion;

// The program's one main window. It owns every control, the hidden buffers,
// the dialogs' settings, the image list and the HTTP component. Controls keep
// their fixed names, which are also their objectNames.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // `http` defaults to the real component.
    explicit TForm1(ModalServices &services, std::unique_ptr<HttpComponent> http = nullptr,
                    QWidget *parent = nullptr);
    ~TForm1() override;

    // Start-up and shutdown.
    void FormCreate();
    void FormClose();

    // "Check links": the URL list, the check run and the result tools.
    void Button3Click();
    void Button2Click();
    void Button8Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button16Click();
    void Button18Click();
    void ListView1KeyUp(int key);

    // Reading and classifying the header of the last check.
    void ProcesirajOdziv();
    void NarisiOdziv(int row);
    void DekodirajOdziv(QByteArray code, QByteArray &text);

    // "Check local page" and "Check internet page".
    void Button10Click();
    void Button9Click();
    void Button11Click();
    void Button15Click();
    void List1KeyUp(int key);
    void Button13Click();
    void Button14Click();
    void Button12Click();
    void List2KeyUp(int key);
    void ObdelajHTML();
    void ObdelajHTML_HTTP();

    // "Check response" and "Check options".
    void Button1Click();
    void Button17Click();

    // "About" and the status bar.
    void HotLabel1Click();
    void StatusBar1DblClick();

    // The URL list's rows, for tests and benchmarks that set up a list.
    UrlListModel &urlList() { return *m_urlList; }
    // The entries of List1 and List2, likewise.
    LinkListModel &localLinks() { return *m_localLinks; }
    LinkListModel &webLinks() { return *m_webLinks; }

signals:
    // The window has closed; the application ends once the event under way is done.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every handler is connected through connectHandler() and every event
    // override does its work in guarded(): a failure ends in the error box
    // there and never reaches Qt's frames.
    template <typename Sender, typename Signal>
    void connectHandler(const Sender *sender, Signal signal, void (TForm1::*handler)())
    {
        connectGuarded(sender, signal, this, &m_services, [this, handler] { (this->*handler)(); });
    }
    template <typename Work>
    bool guarded(Work &&work)
    {
        return runGuarded(&m_services, std::forward<Work>(work));
    }
    bool filterEvent(QObject *watched, QEvent *event);

    void buildCheckLinksPage();
    void buildInternetPage();
    void buildLocalPage();
    void buildResponsePage();
    void buildOptionsPage();
    void buildAboutPage();
    void buildStatusBar();
    void fitPagesToDesignedSize();

    void selectCategory(int category);
    void fillUrlListFromTransferFile(bool fromLocalPage);
    void saveLinkList(const LinkListModel &list);
    void harvestInto(const QString &pageFile, LinkListModel &list);
    void showHeaderOf(void (HttpComponent::*request)(const QByteArray &), const QLineEdit &edit,
                      QPlainTextEdit &view);

    ModalServices &m_services;
    ImageList ImageList1;
    FileDialogSettings OpenDialog1;
    FileDialogSettings OpenDialog2;
    FileDialogSettings SaveDialog1;
    FileDialogSettings SaveDialog2;
    std::unique_ptr<HttpComponent> HTTP;
    UrlListModel *m_urlList = nullptr;
    LinkListModel *m_webLinks = nullptr;
    LinkListModel *m_localLinks = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    QWidget *TabSheet5 = nullptr;
    QWidget *TabSheet6 = nullptr;

    QTreeView *ListView1 = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *Button3 = nullptr;
    LineBuffer *Memo2 = nullptr;
    LineBuffer *Memo3 = nullptr;
    QPushButton *Button8 = nullptr;
    QFrame *Panel2 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button16 = nullptr;
    QPushButton *Button18 = nullptr;
    SaveBuffer *RichEdit1 = nullptr;

    QFrame *Panel4 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPushButton *Button13 = nullptr;
    QPushButton *Button14 = nullptr;
    QPushButton *Button12 = nullptr;
    QListView *List2 = nullptr;

    QListView *List1 = nullptr;
    QFrame *Panel3 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button11 = nullptr;
    QPushButton *Button15 = nullptr;
    PageBuffer *Memo4 = nullptr;

    QLineEdit *Edit1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;

    QLineEdit *Edit4 = nullptr;
    QPushButton *Button17 = nullptr;
    QPlainTextEdit *Memo7 = nullptr;

    QLabel *Image2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *Memo5 = nullptr;
    QPlainTextEdit *Memo6 = nullptr;
    QLabel *HotLabel1 = nullptr;

    QStatusBar *StatusBar1 = nullptr;

    bool m_fittedToDesign = false;
};
