// The tokenizer against the html5lib tokenizer test vectors: every vector
// of every tokenizer/*.test file, once per initial state it names, compared
// token by token (parse errors are not compared). The vectors are the
// repository's copy in tests/data/html5lib-tests (KORVEL_HTML5LIB_TESTS may
// name another folder); a folder without them fails the test, so that no
// clone passes it without testing anything.

#include "html/htmltokenizer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTest>

class TestHtmlTokenizerConformance : public QObject
{
    Q_OBJECT

private slots:
    void vectors_data();
    void vectors();
};

namespace {

QString vectorFolder()
{
    const QByteArray fromEnvironment = qgetenv("KORVEL_HTML5LIB_TESTS");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QStringLiteral(KORVEL_SOURCE_DIR "/tests/data/html5lib-tests/tokenizer");
}

// The row that stands for a folder without vectors.
constexpr int MissingVectors = -1;

// Vectors that are not about HTML tokenization as this tokenizer does it.
// XML coercion of a DOM is another algorithm altogether.
const QStringList OutOfScopeFiles = {QStringLiteral("xmlViolation.test")};

// The second round of unescaping of "doubleEscaped" vectors: \uHHHH.
QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 5 < text.size() && text[i + 1] == u'u') {
            bool ok = false;
            const ushort unit = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(unit);
                i += 5;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

QJsonValue unescapeAll(const QJsonValue &value)
{
    if (value.isString())
        return unescape(value.toString());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(unescapeAll(item));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(unescape(it.key()), unescapeAll(it.value()));
        return out;
    }
    return value;
}

HtmlContent contentNamed(const QString &name)
{
    if (name == u"PLAINTEXT state")
        return HtmlContent::Plaintext;
    if (name == u"RCDATA state")
        return HtmlContent::Rcdata;
    if (name == u"RAWTEXT state")
        return HtmlContent::Rawtext;
    if (name == u"Script data state")
        return HtmlContent::ScriptData;
    if (name == u"CDATA section state")
        return HtmlContent::CdataSection;
    return HtmlContent::Data;
}

// Bytes as text, with a leading U+FEFF kept (fromUtf8 drops it).
QString text(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Writes the tokens in the vectors' own notation, text pieces joined.
class VectorEmitter : public HtmlEmitter
{
public:
    QJsonArray tokens;

    bool wantsText() const override { return true; }
    void characters(std::string_view piece, std::size_t) override { m_text += piece; }
    void startTag(const HtmlTag &tag) override
    {
        flush();
        QJsonObject attributes;
        for (const HtmlAttribute &a : tag.attributes)
            attributes.insert(text(a.name), text(a.value));
        QJsonArray token{QStringLiteral("StartTag"), text(tag.name), attributes};
        if (tag.selfClosing)
            token.append(true);
        tokens.append(token);
    }
    void endTag(const HtmlTag &tag) override
    {
        flush();
        tokens.append(QJsonArray{QStringLiteral("EndTag"), text(tag.name)});
    }
    void comment(std::string_view data, std::size_t) override
    {
        flush();
        tokens.append(QJsonArray{QStringLiteral("Comment"), text(data)});
    }
    void doctype(const HtmlDoctype &d) override
    {
        flush();
        const auto orNull = [](bool has, std::string_view value) {
            return has ? QJsonValue(text(value)) : QJsonValue(QJsonValue::Null);
        };
        tokens.append(QJsonArray{QStringLiteral("DOCTYPE"), orNull(d.hasName, d.name),
                                 orNull(d.hasPublicId, d.publicId), orNull(d.hasSystemId, d.systemId),
                                 !d.forceQuirks});
    }
    void flush()
    {
        if (m_text.empty())
            return;
        tokens.append(QJsonArray{QStringLiteral("Character"), text(m_text)});
        m_text.clear();
    }

private:
    std::string m_text;
};

} // namespace

void TestHtmlTokenizerConformance::vectors_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("lastStartTag");
    QTest::addColumn<QJsonArray>("expected");

    const QDir folder(vectorFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        // One row that fails: a test function without rows would pass.
        QTest::newRow("vectors") << QStringLiteral("html5lib tokenizer vectors not found in %1").arg(folder.absolutePath())
                                 << MissingVectors << QString() << QJsonArray();
        return;
    }
    for (const QString &file : files) {
        if (OutOfScopeFiles.contains(file))
            continue;
        QFile f(folder.filePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &error);
        QVERIFY2(!document.isNull(), qPrintable(file + QStringLiteral(": ") + error.errorString()));
        const QJsonArray tests = document.object().value(u"tests").toArray();
        QVERIFY2(!tests.isEmpty(), qPrintable(file + QStringLiteral(": no tests")));
        for (const QJsonValue &value : tests) {
            const QJsonObject test = value.toObject();
            const bool doubleEscaped = test.value(u"doubleEscaped").toBool();
            const QString input = doubleEscaped ? unescape(test.value(u"input").toString())
                                                : test.value(u"input").toString();
            const QJsonArray expected = doubleEscaped ? unescapeAll(test.value(u"output")).toArray()
                                                      : test.value(u"output").toArray();
            QStringList states;
            for (const QJsonValue &state : test.value(u"initialStates").toArray())
                states.append(state.toString());
            if (states.isEmpty())
                states.append(QStringLiteral("Data state"));
            for (const QString &state : states) {
                const QString row = QStringLiteral("%1: %2 [%3]")
                                        .arg(file, test.value(u"description").toString(), state);
                QTest::newRow(qPrintable(row)) << input << int(contentNamed(state))
                                               << test.value(u"lastStartTag").toString() << expected;
            }
        }
    }
}

void TestHtmlTokenizerConformance::vectors()
{
    QFETCH(QString, input);
    QFETCH(int, initial);
    QFETCH(QString, lastStartTag);
    QFETCH(QJsonArray, expected);
    if (initial == MissingVectors)
        QFAIL(qPrintable(input));

    // Bytes cannot hold half of a UTF-16 surrogate pair; a tokenizer of
    // bytes never meets one.
    if (hasLoneSurrogate(input))
        QSKIP("input holds a lone surrogate, which no UTF-8 page can contain");

    const QByteArray bytes = input.toUtf8();
    const QByteArray last = lastStartTag.toUtf8();
    VectorEmitter emitter;
    HtmlTokenizer tokenizer(emitter);
    tokenizer.setFollowsElements(false);
    tokenizer.run(std::string_view(bytes.constData(), std::size_t(bytes.size())), HtmlContent(initial),
                  std::string_view(last.constData(), std::size_t(last.size())));
    emitter.flush();

    if (emitter.tokens != expected) {
        qWarning().noquote() << "input:   " << QJsonDocument(QJsonArray{input}).toJson(QJsonDocument::Compact);
        qWarning().noquote() << "expected:" << QJsonDocument(expected).toJson(QJsonDocument::Compact);
        qWarning().noquote() << "actual:  " << QJsonDocument(emitter.tokens).toJson(QJsonDocument::Compact);
    }
    QCOMPARE(emitter.tokens, expected);
}

QTEST_APPLESS_MAIN(TestHtmlTokenizerConformance)
#include "tst_htmltokenizerconformance.moc"
