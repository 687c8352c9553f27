// What a screen reader hears from the real program: a private X server, a
// private session bus and the accessibility bus with its registry (the
// at-spi2 services a desktop starts), Orca (Debian's screen reader) speaking
// into a silent Speech Dispatcher, and this test beside it on the bus: it
// clicks the keys, reads what Orca said from its debug log, and reads the
// accessibility tree and its events.
#include "announcements.h"
#include "keysequence.h"
#include "xsession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace testing;

namespace {

const QString accessibleInterface = "org.a11y.atspi.Accessible";
const QString rootPath = "/org/a11y/atspi/accessible/root";
constexpr int stateShowing = 25, stateVisible = 30;  // AT-SPI's state bits
constexpr int orcaStartDeadline = 30000;             // ms; Orca starts in a few seconds, longer on a busy machine
constexpr int orcaDeadline = 10000;                  // ms for Orca to say what it is told

// Ends a process we started: asked first, then killed.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

struct Node {
    QString service, path;
    bool operator==(const Node&) const = default;
};

}  // namespace

// The screen reader's side of the accessibility bus.
class ScreenReader : public QObject {
    Q_OBJECT
public:
    ~ScreenReader() override
    {
        end(launcher_);
        end(sessionBus_);
    }

    // Starts the session bus and the accessibility bus launcher for the
    // X display, turns the screen reader on and asks for objects shown.
    bool start(const QProcessEnvironment& display, QString* why)
    {
        if (!runtime_.isValid()) {
            *why = "no runtime folder";
            return false;
        }
        sessionBus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!sessionBus_.waitForStarted(5000) || !sessionBus_.waitForReadyRead(10000)) {
            *why = "dbus-daemon did not start";
            return false;
        }
        sessionAddress_ = QString::fromUtf8(sessionBus_.readLine()).trimmed();
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress_, "session");

        auto env = display;
        env.insert(environment());
        launcher_.setProcessEnvironment(env);
        launcher_.start(AT_SPI_BUS_LAUNCHER, {});
        if (!launcher_.waitForStarted(5000)) {
            *why = "at-spi-bus-launcher did not start";
            return false;
        }
        QString a11yAddress;
        (void)QTest::qWaitFor(
            [&] {
                const QDBusReply<QString> reply = session.call(
                    QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
                a11yAddress = reply.isValid() ? reply.value() : QString();
                return !a11yAddress.isEmpty();
            },
            10000);
        if (a11yAddress.isEmpty()) {
            *why = "no accessibility bus";
            return false;
        }
        // What the desktop does when a screen reader is turned on.
        auto on =
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set");
        on << QString("org.a11y.Status") << QString("ScreenReaderEnabled") << QVariant::fromValue(QDBusVariant(true));
        if (session.call(on).type() == QDBusMessage::ErrorMessage) {
            *why = "the screen reader could not be turned on";
            return false;
        }
        a11y_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(a11yAddress, "a11y"));
        auto listen = QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                     "org.a11y.atspi.Registry", "RegisterEvent");
        listen << QString("object:state-changed:showing");
        if (a11y_->call(listen).type() == QDBusMessage::ErrorMessage ||
            !a11y_->connect({}, {}, "org.a11y.atspi.Event.Object", "StateChanged", this,
                            SLOT(stateChanged(QDBusMessage)))) {
            *why = "could not listen on the accessibility bus";
            return false;
        }
        return true;
    }

    // What the program needs to find the buses.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress_);
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        return env;
    }

    // The application named `name` on the accessibility bus, once it has
    // a window there.
    Node application(const QString& name)
    {
        Node found;
        (void)QTest::qWaitFor(
            [&] {
                const QStringList services = a11y_->interface()->registeredServiceNames().value();
                for (const QString& service : services)
                    if (service.startsWith(':') && service != a11y_->baseService() &&
                        this->name({service, rootPath}) == name && !children({service, rootPath}).isEmpty())
                        found = {service, rootPath};
                return !found.service.isEmpty();
            },
            10000);
        return found;
    }

    QString name(const Node& node) const { return property(node, "Name"); }

    // AT-SPI's own name of the node's role, e.g. "notification".
    QString role(const Node& node) const
    {
        const QDBusReply<QString> reply =
            a11y_->call(QDBusMessage::createMethodCall(node.service, node.path, accessibleInterface, "GetRoleName"),
                        QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : QString();
    }

    QString property(const Node& node, const QString& which) const
    {
        auto get = QDBusMessage::createMethodCall(node.service, node.path, "org.freedesktop.DBus.Properties", "Get");
        get << accessibleInterface << which;
        const QDBusReply<QDBusVariant> reply = a11y_->call(get, QDBus::Block, 5000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }

    QList<Node> children(const Node& node) const
    {
        const QDBusMessage reply =
            a11y_->call(QDBusMessage::createMethodCall(node.service, node.path, accessibleInterface, "GetChildren"),
                        QDBus::Block, 5000);
        QList<Node> result;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return result;
        const auto array = reply.arguments().at(0).value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            QString service;
            QDBusObjectPath path;
            array.beginStructure();
            array >> service >> path;
            array.endStructure();
            result.append({service, path.path()});
        }
        array.endArray();
        return result;
    }

    bool hasState(const Node& node, int bit) const
    {
        const QDBusMessage reply =
            a11y_->call(QDBusMessage::createMethodCall(node.service, node.path, accessibleInterface, "GetState"),
                        QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        QList<uint> words;
        reply.arguments().at(0).value<QDBusArgument>() >> words;
        return words.size() > bit / 32 && (words[bit / 32] >> (bit % 32) & 1u);
    }

    // Every node under `root`, depth first, with `root` itself.
    QList<Node> tree(const Node& root) const
    {
        QList<Node> nodes{root};
        for (const Node& child : children(root))
            if (!nodes.contains(child))
                nodes += tree(child);
        return nodes;
    }

    // The objects shown so far, by the node that was shown.
    const QList<Node>& heard() const { return heard_; }

    // Waits until every event the program sent before this call is heard:
    // a bus delivers one sender's messages in order, so its answer to a
    // question comes after them.
    void catchUp(const Node& application)
    {
        name(application);
        QCoreApplication::processEvents();
    }

    void forget() { heard_.clear(); }

private slots:
    void stateChanged(const QDBusMessage& message)
    {
        if (message.arguments().value(0).toString() == "showing" && message.arguments().value(1).toInt() == 1)
            heard_.append({message.service(), message.path()});
    }

private:
    QTemporaryDir runtime_;
    QProcess sessionBus_, launcher_;
    QString sessionAddress_;
    std::unique_ptr<QDBusConnection> a11y_;
    QList<Node> heard_;
};

// Orca as a pupil runs it, in Japanese: its speech goes to a Speech
// Dispatcher that speaks into nothing (tests/orca/speechd.conf), and what it
// would say is read from its debug log, one "SPEECH OUTPUT: '...'" line per
// utterance, written line by line (tests/orca/orca-customizations.py).
class Orca {
public:
    ~Orca()
    {
        end(orca_);
        end(speechServer_);
    }

    // Starts the speech server and Orca on the session `env` names, and
    // waits until Orca has said that it is on.
    bool start(QProcessEnvironment env, QString* why)
    {
        if (!home_.isValid()) {
            *why = "no folder for Orca";
            return false;
        }
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("XDG_CACHE_HOME", home_.filePath("cache"));
        speechServer_.setProcessEnvironment(env);
        speechServer_.setStandardOutputFile(QProcess::nullDevice());
        speechServer_.setStandardErrorFile(QProcess::nullDevice());
        speechServer_.start(SPEECH_DISPATCHER, {"--run-single", "--timeout", "0", "--config-dir", ORCA_TEST_CONFIG});
        // Orca would start a speech server of its own if it came first.
        const QString socket = env.value("XDG_RUNTIME_DIR") + "/speech-dispatcher/speechd.sock";
        if (!speechServer_.waitForStarted(5000) || !QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000)) {
            *why = "speech-dispatcher did not start";
            return false;
        }
        const QString prefs = home_.filePath("orca");
        if (!QDir().mkpath(prefs) ||
            !QFile::copy(QString(ORCA_TEST_CONFIG) + "/orca-customizations.py", prefs + "/orca-customizations.py")) {
            *why = "no preferences for Orca";
            return false;
        }
        log_.setFileName(home_.filePath("orca.log"));
        orca_.setProcessEnvironment(env);
        orca_.setStandardOutputFile(QProcess::nullDevice());
        orca_.setStandardErrorFile(QProcess::nullDevice());
        // In the pupils' locale, also where the system lacks it.
        orca_.start(FONTSETS, {"--dir", FONTSETS_DIR, "ja_JP.UTF-8", "both", ORCA, "--user-prefs", prefs,
                               "--debug-file", log_.fileName()});
        if (!orca_.waitForStarted(5000) || !QTest::qWaitFor([&] { return !said().isEmpty(); }, orcaStartDeadline)) {
            *why = "Orca did not start";
            return false;
        }
        return true;
    }

    // Everything Orca said so far, in order.
    const QStringList& said()
    {
        if (!log_.isOpen() && !log_.open(QIODevice::ReadOnly))
            return said_;
        pending_ += log_.readAll();
        static const QRegularExpression utterance("SPEECH OUTPUT: '(.*)'(?: voice=\\S+)? ?\\{");
        for (qsizetype newline; (newline = pending_.indexOf('\n')) >= 0; pending_.remove(0, newline + 1)) {
            const auto match = utterance.match(QString::fromUtf8(pending_.left(newline)));
            if (match.hasMatch())
                said_ << match.captured(1);
        }
        return said_;
    }

    // What Orca said after the first `mark` utterances.
    QStringList saidSince(qsizetype mark) { return said().mid(mark); }

    // Waits until Orca says `text` after the first `mark` utterances; if
    // it does not, its log is kept and `why` tells what it said and where.
    bool waitToSay(const QString& text, qsizetype mark, QString* why)
    {
        if (QTest::qWaitFor([&] { return saidSince(mark).contains(text); }, orcaDeadline))
            return true;
        home_.setAutoRemove(false);
        *why = QString("Orca said \"%1\" instead (its log: %2)").arg(saidSince(mark).join("\" \""), log_.fileName());
        return false;
    }

private:
    QTemporaryDir home_;
    QProcess speechServer_, orca_;
    QFile log_;
    QByteArray pending_;
    QStringList said_;
};

class TestScreenReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void announcement_data();
    void announcement();
    void quietForKeysThatDrawNothing();

private:
    // The node that holds `sentence` as its name, reached from the
    // application's root.
    QList<Node> holding(const QString& sentence)
    {
        QList<Node> found;
        for (const Node& node : reader_->tree(application_))
            if (reader_->name(node) == sentence)
                found << node;
        return found;
    }

    QTemporaryDir config_;
    std::unique_ptr<XSession> x_;
    std::unique_ptr<ScreenReader> reader_;
    std::unique_ptr<Orca> orca_;
    Node application_;
    Node announcement_;
};

void TestScreenReader::initTestCase()
{
    QVERIFY(config_.isValid());
    x_ = std::make_unique<XSession>();
    reader_ = std::make_unique<ScreenReader>();
    QString why;
    QVERIFY2(x_->startServer(&why), qPrintable(why));
    QVERIFY2(reader_->start(x_->toolEnvironment(), &why), qPrintable(why));
    auto env = reader_->environment();
    env.insert("XDG_CONFIG_HOME", config_.path());  // never the user's settings
    // The screen reader runs before the program starts, as on a pupil's desktop.
    orca_ = std::make_unique<Orca>();
    auto session = x_->environment();
    session.insert(env);
    QVERIFY2(orca_->start(session, &why), qPrintable(why));
    QVERIFY2(x_->startProgram(VELMORA_BINARY, &why, env), qPrintable(why));
    application_ = reader_->application("velmora");
    QVERIFY2(!application_.service.isEmpty(), "the program is not on the accessibility bus");
}

// After "グラフ" draws and after "消す" a screen reader hears the sentence
// once, also when it is the one said last: one notification in the window,
// shown anew and holding it; Orca says it after its role word.
void TestScreenReader::announcement_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("last");  // the key that is announced
    QTest::addColumn<QString>("said");
    for (const Drawn& line : drawnLines)
        QTest::newRow(line.name) << (&line == drawnLines ? "消す " : "") + QString(line.equation) << "グラフ"
                                 << QString(line.said);
    const Drawn& lastDrawn = drawnLines[std::size(drawnLines) - 1];
    QTest::newRow("the same line again") << ""
                                         << "グラフ" << QString(lastDrawn.said);
    QTest::newRow("cleared") << ""
                             << "消す" << clearedSentence;
    QTest::newRow("cleared again") << ""
                                   << "消す" << clearedSentence;
}

void TestScreenReader::announcement()
{
    QFETCH(QString, before);
    QFETCH(QString, last);
    QFETCH(QString, said);
    x_->clickKeys(before);
    reader_->catchUp(application_);
    reader_->forget();
    const qsizetype mark = orca_->said().size();
    x_->clickKeys(last);
    QTRY_VERIFY(!reader_->heard().isEmpty());
    reader_->catchUp(application_);

    const QString heard = "通知 " + said;
    QString why;
    QVERIFY2(orca_->waitToSay(heard, mark, &why), qPrintable(why));
    QCOMPARE(orca_->saidSince(mark).count(heard), 1);

    const QList<Node> found = holding(said);
    QCOMPARE(found.size(), 1);
    const Node announcement = found.first();
    QVERIFY(reader_->hasState(announcement, stateShowing));
    QVERIFY(reader_->hasState(announcement, stateVisible));
    QCOMPARE(reader_->role(announcement), QString("notification"));
    if (announcement_.service.isEmpty())
        announcement_ = announcement;
    QCOMPARE(announcement.path, announcement_.path);  // one object says everything
    QCOMPARE(reader_->heard().count(announcement), 1);
}

void TestScreenReader::quietForKeysThatDrawNothing()
{
    QVERIFY(!announcement_.service.isEmpty());
    reader_->forget();
    const qsizetype mark = orca_->said().size();
    x_->clickKeys("ｙ= ５ 分の ２ χ");
    reader_->catchUp(application_);
    QCOMPARE(reader_->heard().count(announcement_), 0);
    QCOMPARE(reader_->name(announcement_), clearedSentence);
    // Orca takes events in order: what it announces next is the next
    // sentence, with nothing before it.
    x_->clickKeys("消す");
    QString why;
    QVERIFY2(orca_->waitToSay("通知 " + clearedSentence, mark, &why), qPrintable(why));
    QStringList announced = orca_->saidSince(mark).filter(QRegularExpression("^通知"));
    QCOMPARE(announced, QStringList{"通知 " + clearedSentence});
}

QTEST_GUILESS_MAIN(TestScreenReader)
#include "test_screenreader.moc"
