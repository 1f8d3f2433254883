#include "tform1.h"

#include "anchorlayout.h"
#include "hiddenbuffers.h"
#include "httpcomponent.h"
#include "korvelversion.h"
#include "linebuffer.h"
#include "linklistmodel.h"
#include "makersettings.h"
#include "thttpclient.h"
#include "urllistmodel.h"
#include "urllistview.h"
#include "windowaccessibility.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

// Defined in this order so that they are emptied at exit in the reverse one.
QByteArray ResponseCode;
QString VersionPageURL;
QString ProgramVersion;

namespace {

constexpr QSize PageSize(615, 368);
constexpr int StatusBarHeight = 19;
const QColor DarkBlue(0, 0, 160);

QFont designFont(const QString &family, int pixelHeight)
{
    QFont font;
    // Where the face is missing, the nearest sans-serif face stands in
    // (Liberation Sans has Arial's metrics).
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

QFrame *panel(QWidget *parent, const char *name, QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameStyle(shape | shadow);
    return frame;
}

QLineEdit *edit(QWidget *parent, const char *name, const char *text, const char *accessibleName)
{
    auto *line = named(new QLineEdit(QString::fromLatin1(text), parent), name);
    line->setAccessibleName(QString::fromLatin1(accessibleName));
    return line;
}

QListView *linkList(QWidget *parent, const char *name, LinkListModel *entries,
                    const char *accessibleName)
{
    auto *list = named(new QListView(parent), name);
    list->setModel(entries);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setAccessibleName(QString::fromLatin1(accessibleName));
    return list;
}

QPlainTextEdit *headerView(QWidget *parent, const char *name, const char *accessibleName)
{
    auto *view = named(new QPlainTextEdit(parent), name);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setAccessibleName(QString::fromLatin1(accessibleName));
    return view;
}

// The two header pages share one layout: the URL box and its button at the
// top, the view along the bottom, full width, keeping its height.
void placeHeaderPage(QWidget *page, QLineEdit *urlBox, QPushButton *button, QPlainTextEdit *view)
{
    auto *layout = new AnchorLayout(page, PageSize);
    layout->place(urlBox, QRect(8, 24, 369, 24));
    layout->place(button, QRect(392, 24, 121, 25));
    layout->place(view, QRect(0, 73, 615, 295), AnchorLayout::AlongBottom);
}

FileDialogSettings dialogSettings(const char *name, FileDialogSettings::Kind kind,
                                  QStringList filters, const char *suffix, bool confirmOverwrite)
{
    FileDialogSettings d;
    d.objectName = QString::fromLatin1(name);
    d.kind = kind;
    d.nameFilters = std::move(filters);
    d.defaultSuffix = QString::fromLatin1(suffix);
    d.confirmOverwrite = confirmOverwrite;
    return d;
}

const QString TxtFilter = QStringLiteral("*.txt (*.txt)");

// Narrow tabs, so that all six captions fit on the window's width without
// scroll buttons.
class CompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TForm1::TForm1(ModalServices &services, std::unique_ptr<HttpComponent> http, QWidget *parent)
    : QWidget(parent),
      m_services(services),
      OpenDialog1(dialogSettings("OpenDialog1", FileDialogSettings::Kind::Open,
                                 {TxtFilter, QStringLiteral("*.* (*)")}, "txt", false)),
      OpenDialog2(dialogSettings("OpenDialog2", FileDialogSettings::Kind::Open,
                                 {QStringLiteral("*.html (*.html)")}, "html", false)),
      SaveDialog1(dialogSettings("SaveDialog1", FileDialogSettings::Kind::Save, {TxtFilter}, "txt",
                                 true)),
      SaveDialog2(dialogSettings("SaveDialog2", FileDialogSettings::Kind::Save, {TxtFilter}, "txt",
                                 false)),
      HTTP(http ? std::move(http) : std::make_unique<THttpClient>())
{
    exposeMainWindowAsWindow();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Korvel Link Checker"));
    setWindowIcon(Pictures::programIcon());
    setFont(designFont(QStringLiteral("MS Sans Serif"), 13));

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setAccessibleName(QStringLiteral("Pages"));
    auto *tabStyle = new CompactTabStyle;
    tabStyle->setParent(PageControl1);
    PageControl1->tabBar()->setStyle(tabStyle);
    buildCheckLinksPage();
    buildInternetPage();
    buildLocalPage();
    buildResponsePage();
    buildOptionsPage();
    buildAboutPage();
    PageControl1->setCurrentWidget(TabSheet5);
    buildStatusBar();

    // Until the first show measures the tab control, assume a plain frame.
    resize(PageSize.width() + 4, PageSize.height() + 30 + StatusBarHeight);
    move(192, 117);

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildCheckLinksPage()
{
    TabSheet1 = named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Check links"));
    auto *page = new AnchorLayout(TabSheet1, PageSize);

    m_urlList = new UrlListModel(ImageList1, this);
    ListView1 = named(new UrlListView(TabSheet1), "ListView1");
    ListView1->setModel(m_urlList);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    ListView1->setIconSize(QSize(Pictures::RowImageSize, Pictures::RowImageSize));
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->setColumnWidth(UrlListModel::UrlColumn, 400);
    ListView1->setColumnWidth(UrlListModel::ResponseColumn, 80);
    ListView1->setAccessibleName(QStringLiteral("URL list"));
    // The selection shows only while the list has the keyboard focus.
    QPalette palette = ListView1->palette();
    for (QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    ListView1->setPalette(palette);
    ListView1->installEventFilter(this);
    page->place(ListView1, QRect(0, 73, 615, 192), AnchorLayout::Fill);

    Panel1 = panel(TabSheet1, "Panel1", QFrame::Panel, QFrame::Sunken);
    page->place(Panel1, QRect(0, 0, 615, 73), AnchorLayout::AlongTop);
    Button3 = button(Panel1, "Button3", "Open text file with URLs");
    Button3->setGeometry(8, 24, 225, 25);
    Memo2 = named(new LineBuffer(this), "Memo2");
    Memo3 = named(new LineBuffer(this), "Memo3");
    Button8 = button(Panel1, "Button8", "Abort");
    Button8->setGeometry(440, 24, 75, 25);

    Panel2 = panel(TabSheet1, "Panel2", QFrame::Box, QFrame::Raised);
    page->place(Panel2, QRect(0, 265, 615, 103), AnchorLayout::AlongBottom);
    auto *bottom = new AnchorLayout(Panel2, QSize(615, 103));
    Button2 = button(Panel2, "Button2", "Check above URLs");
    bottom->place(Button2, QRect(374, 14, 147, 25), AnchorLayout::BottomRight);
    Button7 = button(Panel2, "Button7", "Select Forbidden");
    bottom->place(Button7, QRect(360, 62, 113, 25), AnchorLayout::BottomRight);
    Button6 = button(Panel2, "Button6", "Select 404");
    bottom->place(Button6, QRect(278, 62, 75, 25), AnchorLayout::BottomRight);
    Button5 = button(Panel2, "Button5", "Select ?");
    bottom->place(Button5, QRect(198, 62, 75, 25), AnchorLayout::BottomRight);
    Button4 = button(Panel2, "Button4", "Select OK");
    bottom->place(Button4, QRect(120, 62, 75, 25), AnchorLayout::BottomRight);
    Button16 = button(Panel2, "Button16", "Clear list");
    bottom->place(Button16, QRect(16, 62, 75, 25));
    Button18 = button(Panel2, "Button18", "Save selected");
    bottom->place(Button18, QRect(496, 62, 113, 25));
    RichEdit1 = named(new SaveBuffer(this), "RichEdit1");

    connectHandler(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    connectHandler(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    connectHandler(Button8, &QPushButton::clicked, &TForm1::Button8Click);
    connectHandler(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    connectHandler(Button5, &QPushButton::clicked, &TForm1::Button5Click);
    connectHandler(Button6, &QPushButton::clicked, &TForm1::Button6Click);
    connectHandler(Button7, &QPushButton::clicked, &TForm1::Button7Click);
    connectHandler(Button16, &QPushButton::clicked, &TForm1::Button16Click);
    connectHandler(Button18, &QPushButton::clicked, &TForm1::Button18Click);
}

void TForm1::buildInternetPage()
{
    TabSheet2 = named(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("Check internet page"));
    auto *page = new AnchorLayout(TabSheet2, PageSize);

    Panel4 = panel(TabSheet2, "Panel4", QFrame::Panel, QFrame::Sunken);
    page->place(Panel4, QRect(0, 0, 615, 121), AnchorLayout::AlongTop);
    Edit3 = edit(Panel4, "Edit3", "http://", "Address of the web page");
    Edit3->setGeometry(24, 24, 449, 24);
    Button13 = button(Panel4, "Button13", "Grab all links from the above location");
    Button13->setGeometry(24, 56, 265, 25);
    Button14 = button(Panel4, "Button14", "Save the links to a file");
    Button14->setGeometry(304, 56, 169, 25);
    Button12 = button(Panel4, "Button12", "Check these links");
    Button12->setGeometry(304, 88, 169, 25);
    m_webLinks = new LinkListModel(this);
    List2 = linkList(TabSheet2, "List2", m_webLinks, "Links of the web page");
    List2->installEventFilter(this);
    page->place(List2, QRect(0, 121, 615, 247), AnchorLayout::Fill);

    connectHandler(Button13, &QPushButton::clicked, &TForm1::Button13Click);
    connectHandler(Button14, &QPushButton::clicked, &TForm1::Button14Click);
    connectHandler(Button12, &QPushButton::clicked, &TForm1::Button12Click);
}

void TForm1::buildLocalPage()
{
    TabSheet3 = named(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet3, QStringLiteral("Check local page"));
    auto *page = new AnchorLayout(TabSheet3, PageSize);

    m_localLinks = new LinkListModel(this);
    List1 = linkList(TabSheet3, "List1", m_localLinks, "Links of the local page");
    List1->installEventFilter(this);
    page->place(List1, QRect(0, 121, 615, 247), AnchorLayout::Fill);
    Panel3 = panel(TabSheet3, "Panel3", QFrame::Panel, QFrame::Sunken);
    page->place(Panel3, QRect(0, 0, 615, 121), AnchorLayout::AlongTop);
    Edit2 = edit(Panel3, "Edit2", "", "Name of the local page file");
    Edit2->setGeometry(24, 24, 361, 24);
    Button10 = button(Panel3, "Button10", "Browse");
    Button10->setGeometry(398, 24, 75, 25);
    Button9 = button(Panel3, "Button9", "Grab all links from the above page");
    Button9->setGeometry(24, 56, 265, 25);
    Button11 = button(Panel3, "Button11", "Save the links to a file");
    Button11->setGeometry(304, 56, 169, 25);
    Button15 = button(Panel3, "Button15", "Check these links");
    Button15->setGeometry(304, 88, 169, 25);
    Memo4 = named(new PageBuffer(this), "Memo4");

    connectHandler(Button10, &QPushButton::clicked, &TForm1::Button10Click);
    connectHandler(Button9, &QPushButton::clicked, &TForm1::Button9Click);
    connectHandler(Button11, &QPushButton::clicked, &TForm1::Button11Click);
    connectHandler(Button15, &QPushButton::clicked, &TForm1::Button15Click);
}

void TForm1::buildResponsePage()
{
    TabSheet4 = named(new QWidget, "TabSheet4");
    PageControl1->addTab(TabSheet4, QStringLiteral("Check response"));
    // Created in the page's tab order: URL box, view, button.
    Edit1 = edit(TabSheet4, "Edit1", "http://", "URL to check the response of");
    Memo1 = headerView(TabSheet4, "Memo1", "Response header");
    Button1 = button(TabSheet4, "Button1", "Check response");
    placeHeaderPage(TabSheet4, Edit1, Button1, Memo1);
    connectHandler(Button1, &QPushButton::clicked, &TForm1::Button1Click);
}

void TForm1::buildOptionsPage()
{
    TabSheet6 = named(new QWidget, "TabSheet6");
    PageControl1->addTab(TabSheet6, QStringLiteral("Check options"));
    // Created in the page's tab order: URL box, button, view.
    Edit4 = edit(TabSheet6, "Edit4", "http://", "URL to check the options of");
    Button17 = button(TabSheet6, "Button17", "Check options");
    Memo7 = headerView(TabSheet6, "Memo7", "Options header");
    placeHeaderPage(TabSheet6, Edit4, Button17, Memo7);
    connectHandler(Button17, &QPushButton::clicked, &TForm1::Button17Click);
}

void TForm1::buildAboutPage()
{
    TabSheet5 = named(new QWidget, "TabSheet5");
    PageControl1->addTab(TabSheet5, QStringLiteral("About"));
    auto *page = new AnchorLayout(TabSheet5, PageSize);

    Image2 = named(new QLabel(TabSheet5), "Image2");
    Image2->setPixmap(Pictures::makerLogo());
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setAccessibleName(QStringLiteral("Maker's logo"));
    Image2->installEventFilter(this);
    page->place(Image2, QRect(QPoint(22, 16), Image2->pixmap().size()));

    Label3 = named(new QLabel(QStringLiteral("Korvel Link Checker"), TabSheet5), "Label3");
    QFont titleFont = designFont(QStringLiteral("Arial"), 23);
    titleFont.setBold(true);
    Label3->setFont(titleFont);
    QPalette titlePalette = Label3->palette();
    titlePalette.setColor(QPalette::WindowText, DarkBlue);
    Label3->setPalette(titlePalette);
    Label3->move(206, 16);

    Label4 = named(new QLabel(QString::fromUtf8(MakerSettings::Line), TabSheet5), "Label4");
    Label4->move(206, 48);
    Label4->adjustSize();

    Memo5 = named(new QPlainTextEdit(TabSheet5), "Memo5");
    Memo5->setReadOnly(true);
    Memo5->setPlainText(QString::fromUtf8(MakerSettings::ForumURL) + u'\n'
                        + QString::fromUtf8(MakerSettings::SiteURL));
    Memo5->setAccessibleName(QStringLiteral("Maker's addresses"));
    QPalette buttonFace = Memo5->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    Memo5->setPalette(buttonFace);
    page->place(Memo5, QRect(206, 72, 299, 41));

    Memo6 = named(new QPlainTextEdit(TabSheet5), "Memo6");
    Memo6->setReadOnly(true);
    Memo6->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo6->setPlainText(QStringLiteral(
        "Korvel Link Checker is a simple program used to verify the links on a list,\n"
        "on a local page or on a web page directly from the internet. It checks whether\n"
        "the linked files are missing, forbidden or otherwise not correct.\n"
        "\n"
        "Korvel Link Checker is freeware: you may use it free of charge and give it to\n"
        "others, who may use it free of charge as well."));
    Memo6->setAccessibleName(QStringLiteral("About the program"));
    page->place(Memo6, QRect(22, 136, 481, 137));

    HotLabel1 = named(new QLabel(QStringLiteral("Click here to check for new version on the internet!"),
                                 TabSheet5),
                      "HotLabel1");
    QFont linkFont = designFont(QStringLiteral("MS Sans Serif"), 13);
    linkFont.setUnderline(true);
    HotLabel1->setFont(linkFont);
    QPalette linkPalette = HotLabel1->palette();
    linkPalette.setColor(QPalette::WindowText, DarkBlue);
    HotLabel1->setPalette(linkPalette);
    HotLabel1->setCursor(Qt::PointingHandCursor);
    // A link must be reachable from the keyboard too: Space or Enter opens it.
    HotLabel1->setFocusPolicy(Qt::StrongFocus);
    HotLabel1->installEventFilter(this);
    HotLabel1->move(110, 288);
    HotLabel1->adjustSize();
}

void TForm1::buildStatusBar()
{
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setCursor(Qt::PointingHandCursor);
    const QString texts[] = {QString::fromUtf8(MakerSettings::Line),
                             QString::fromUtf8(MakerSettings::SiteURL), QString()};
    const int widths[] = {200, 250, 50};
    // The panels are placed by hand: the bar's own layout keeps a strip at
    // the top that a 19-pixel bar cannot spare.
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(texts[i], StatusBar1);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setGeometry(left, 1, widths[i], StatusBarHeight - 1);
        label->installEventFilter(this);
        left += widths[i];
    }
    StatusBar1->installEventFilter(this);
}

void TForm1::FormCreate()
{
    VersionPageURL = QStringLiteral("http://") + QString::fromUtf8(MakerSettings::VersionPageHost)
                     + QStringLiteral("/sw/en/lc.php");
    ProgramVersion = QStringLiteral(KORVEL_VERSION);
    Label3->setText(QStringLiteral("Korvel Link Checker ") + ProgramVersion);
    Label3->adjustSize();
}

void TForm1::FormClose()
{
    // abort() never throws, so the disconnect always runs.
    HTTP->abort();
    HTTP->disconnect();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A failing disconnect leaves the event ignored, so the window stays open.
    event->ignore();
    guarded([&] {
        FormClose();
        event->accept();
        emit closed();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    guarded([this] {
        if (!m_fittedToDesign) {
            m_fittedToDesign = true;
            fitPagesToDesignedSize();
        }
    });
}

void TForm1::fitPagesToDesignedSize()
{
    const QSize tabOverhead = PageControl1->size() - PageControl1->currentWidget()->size();
    resize(PageSize.width() + tabOverhead.width(),
           PageSize.height() + tabOverhead.height() + StatusBarHeight);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    guarded([this] {
        PageControl1->setGeometry(0, 0, width(), height() - StatusBarHeight);
        StatusBar1->setGeometry(0, height() - StatusBarHeight, width(), StatusBarHeight);
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // An event whose handler failed has been dealt with: it goes no further.
    bool consumed = false;
    return !guarded([&] { consumed = filterEvent(watched, event); }) || consumed;
}

bool TForm1::filterEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            break;
        if (watched == ListView1)
            ListView1KeyUp(key->key());
        else if (watched == List1)
            List1KeyUp(key->key());
        else if (watched == List2)
            List2KeyUp(key->key());
        else if (watched == HotLabel1
                 && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
                     || key->key() == Qt::Key_Enter))
            HotLabel1Click();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool isClick = mouse->button() == Qt::LeftButton && widget
                             && widget->rect().contains(mouse->position().toPoint());
        if (isClick && watched == HotLabel1)
            HotLabel1Click();
        else if (isClick && watched == Image2)
            StatusBar1DblClick();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == StatusBar1 || (watched && watched->parent() == StatusBar1)) {
            StatusBar1DblClick();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::HotLabel1Click()
{
    m_services.openUrl(VersionPageURL);
}

void TForm1::StatusBar1DblClick()
{
    m_services.openUrl(QString::fromUtf8(MakerSettings::SiteURL));
}
