// Remote access in the desktop program: the window's box served on an ephemeral port, a real
// HTTP client on another thread (the window's thread keeps handling events, as it does in the
// program), edits from both sides, the undo history, switching off, and the dialog; and the
// window's box on a real mosquitto broker.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <chrono>
#include <future>
#include <thread>

#include "history/snapshots.h"
#include "mqtt/discovery.h"
#include "pages/step_slider.h"
#include "pages_fixture.h"
#include "shell/remote_access.h"
#include "shell/remote_access_window.h"
#include "shell/ribbon.h"
#include "shell/ribbon_ids.h"
#include "shell/settings_history.h"
#include "shell/tool_windows.h"
#include "shell/window_box.h"
#include "shell_fixture.h"
#include "support/http_client.h"
#include "support/mqtt_broker.h"

using namespace ax7;
using namespace ax7::ui;
using namespace ax7::test;
using namespace std::chrono_literals;

namespace {

// The client's request on a thread of its own while this one handles the window's events.
template <typename F>
auto offThread(F request) {
  auto reply = std::async(std::launch::async, std::move(request));
  while (reply.wait_for(0ms) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return reply.get();
}

HttpReply getState(uint16_t port) {
  return offThread([port] { return httpGet(port, "/api/v1/state"); });
}

// One value of GET /api/v1/state (-1000 when there is none).
int stateValue(uint16_t port, const char* name) {
  const nlohmann::json state = getState(port).json();
  const auto it = state.find("values");
  if (it == state.end() || !it->contains(name)) return -1000;
  return (*it)[name].get<int>();
}

HttpReply putValues(uint16_t port, const std::string& body) {
  return offThread([port, body] { return httpPut(port, "/api/v1/values", body); });
}

StepSlider* micSlider(Shell& s) {
  return s.window->ribbon().controlAs<StepSlider>(ID_SLIDER_MICVOL);
}

int micMaster(Shell& s) {
  return s.mem().pc.getInt(size_t(Describe(Param::MicMaster).word));
}

// The reports of the window's own edit of the microphone master to `wanted` (a key on its
// slider), which stays made.
std::vector<std::string> windowEdit(Shell& s, int wanted) {
  s.clearSent();
  {
    const QSignalBlocker quiet(micSlider(s));
    micSlider(s)->setValue(wanted - 1);
  }
  micSlider(s)->setFocus();
  QTest::keyClick(micSlider(s), Qt::Key_Right);
  return s.sent();
}

// A box whose settings allow the master volumes all the way up.
void allowFullVolume(Shell& s) {
  s.mem().dev.g_settingsCurrent.set(5, 99);
  s.mem().dev.g_settingsCurrent.set(6, 99);
}

constexpr const char* kBase = "ax7/SIM0001";

// The window, with the token and the password kept in the test's folder.
RemoteAccessWindow* openWindow(Shell& s) {
  s.window->remote().tokenPath = s.dir.filePath("config/token").toStdString();
  return qobject_cast<RemoteAccessWindow*>(s.window->tools().open(kRemoteAccessWindow));
}

// Typed and left, as a person does.
void typeInto(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->editingFinished();
}

// Waits for the broker's messages while the window handles its events (commands from the
// broker are made on the window's thread).
bool brokerSees(MqttClient& c, const std::function<bool(const std::vector<MqttMessage>&)>& done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    if (c.waitFor(done, 0)) return true;
    QTest::qWait(5);
  }
  return false;
}

std::function<bool(const std::vector<MqttMessage>&)> message(const std::string& topic,
                                                             const std::string& payload) {
  return [=](const std::vector<MqttMessage>& all) {
    for (const MqttMessage& m : all) {
      if (m.topic == topic && m.payload == payload) return true;
    }
    return false;
  };
}

QString fileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Switched on at a free port of the loopback address.
uint16_t switchOn(Shell& s) {
  RemoteAccess& r = s.window->remote();
  r.setAddress("127.0.0.1:0");
  if (!r.setOn(true)) return 0;
  return r.port();
}

}  // namespace

class RemoteAccessTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallQuietSizeHints(); }
  void phonesAndWindowEditOneBoxWithOneHistory();
  void phoneRecallsAModeAndTheWindowReadsTheBoxAgain();
  void switchingOffAnswersWaitingRequestsAndClosesThePort();
  void refusedStartsShowWhyAndStayOff_data();
  void refusedStartsShowWhyAndStayOff();
  void networkAddressWithTokenInBothLanguages_data();
  void networkAddressWithTokenInBothLanguages();
  void mqttPublishesTheBoxAndTakesCommandsLikeTheWindow();
  void mqttRefusesBadInputAndChangesNothing_data();
  void mqttRefusesBadInputAndChangesNothing();
  void mqttPasswordIsKeptPrivateAndABadOneIsShown();
  void mqttStatesInBothLanguages_data();
  void mqttStatesInBothLanguages();
};

void RemoteAccessTest::phonesAndWindowEditOneBoxWithOneHistory() {
  Shell s;
  allowFullVolume(s);
  const uint16_t port = switchOn(s);
  QVERIFY2(port != 0, qPrintable(s.window->remote().error()));

  HttpReply state = getState(port);
  QCOMPARE(state.status, 200);
  QVERIFY(state.json()["connected"] == true);
  const int before = micMaster(s);
  QCOMPARE(stateValue(port, "mic.volume"), before);
  const int wanted = before >= 90 ? before - 7 : before + 7;

  // The window's own edit of that value, for the reports it sends, then taken back.
  const std::vector<std::string> byWindow = windowEdit(s, wanted);
  QVERIFY(!byWindow.empty());
  QCOMPARE(stateValue(port, "mic.volume"), wanted);  // seen by clients
  QVERIFY(s.window->history().undo() > 0);
  QCOMPARE(micMaster(s), before);
  QCOMPARE(stateValue(port, "mic.volume"), before);

  // The same edit from a phone: the same reports, the slider moves, one "(remote)" step.
  s.clock.advance(1000);
  s.clearSent();
  const HttpReply put = putValues(port, R"({"mic.volume": )" + std::to_string(wanted) + "}");
  QCOMPARE(put.status, 200);
  QVERIFY(put.json()["applied"]["mic.volume"] == wanted);
  QCOMPARE(micMaster(s), wanted);
  QCOMPARE(s.sent(), byWindow);
  QTRY_COMPARE(micSlider(s)->value(), wanted);
  SettingsHistory& history = s.window->history();
  QVERIFY2(history.undoText().startsWith("撤销: ") && history.undoText().endsWith("（远程）"),
           qPrintable(history.undoText()));
  s.state->setLanguage(Language::English);
  QVERIFY2(history.undoText().startsWith("Undo: ") && history.undoText().endsWith(" (remote)"),
           qPrintable(history.undoText()));

  // Undo restores the value, sends it and shows it, and the phones see it.
  s.clearSent();
  QVERIFY(history.undo() > 0);
  QCOMPARE(micMaster(s), before);
  QVERIFY(!s.sent().empty());
  QCOMPARE(micSlider(s)->value(), before);
  QCOMPARE(stateValue(port, "mic.volume"), before);

  // A refused value changes nothing and makes no step.
  s.clearSent();
  QCOMPARE(putValues(port, R"({"mic.volume": 5, "mic.nonsense": 1})").status, 400);
  QCOMPARE(micMaster(s), before);
  QVERIFY(s.sent().empty());
  QVERIFY(!history.undoText().endsWith(" (remote)"));
}

void RemoteAccessTest::phoneRecallsAModeAndTheWindowReadsTheBoxAgain() {
  Shell s;
  const uint16_t port = switchOn(s);
  QVERIFY(port != 0);
  s.clearSent();
  const HttpReply recalled = offThread(
      [port] { return httpPost(port, "/api/v1/mode/recall", R"({"mode": 3})"); });
  QCOMPARE(recalled.status, 200);
  // Read again as the window's own recall reads it, after a snapshot, without a question.
  QTRY_VERIFY(!s.core().sync.running() && !QApplication::activeModalWidget());
  const std::vector<std::string> sent = s.sent();
  QVERIFY(!sent.empty());
  QCOMPARE(sent.front(), frameHex(parseFrame("02 05 02")));
  QVERIFY(containsFrame(sent, "02 80"));
  QCOMPARE(s.mem().dev.g_nCurrentMode.load(), 2);
  QCOMPARE(s.prompter.count("question"), 0);
  const auto kept = s.window->history().store().list();
  QVERIFY(!kept.empty());
  QCOMPARE(kept.front().reason, history::SnapshotReason::RecallMode);
  s.window->updateUi();
  const nlohmann::json state = getState(port).json();
  QVERIFY(state["connected"] == true);
  QVERIFY(state["mode"] == 3);
}

void RemoteAccessTest::switchingOffAnswersWaitingRequestsAndClosesThePort() {
  Shell s;
  allowFullVolume(s);
  RemoteAccess& remote = s.window->remote();
  const uint16_t port = switchOn(s);
  QVERIFY(port != 0);
  QCOMPARE(s.settings.value(kKeyRemoteOn).toBool(), true);
  const int before = micMaster(s);

  WsClient phone(port);  // a client that stays connected does not hold up the switch
  QVERIFY(phone.ok());
  QVERIFY(phone.until("state"));

  // A request waits for the window, which is busy (handles no event) until it switches off:
  // the request is answered at once and its edit is never made.
  auto waiting = std::async(std::launch::async, [port, before] {
    return httpPut(port, "/api/v1/values",
                   R"({"mic.volume": )" + std::to_string(before == 0 ? 1 : 0) + "}");
  });
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (remote.box()->waiting() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  QCOMPARE(remote.box()->waiting(), 1);
  QVERIFY(remote.setOn(false));
  const HttpReply answered = waiting.get();
  QCOMPARE(answered.status, 503);
  // Not the window's timeout: switching off answered it.
  QVERIFY2(answered.body.find("switched off") != std::string::npos, answered.body.c_str());
  QCoreApplication::processEvents();
  QCOMPARE(micMaster(s), before);
  // Its connection ends (it is not left open until some timeout).
  std::optional<nlohmann::json> message;
  for (int n = 0; n < 100 && (message = phone.next(10s));) ++n;
  QVERIFY(!message);
  QVERIFY(phone.error() != beast::error::timeout);
  QCOMPARE(httpGet(port, "/api/v1/state").status, 0);
  QCOMPARE(s.settings.value(kKeyRemoteOn).toBool(), false);

  // On again as remembered (the next start of the program), then the window quits.
  s.settings.setValue(kKeyRemoteOn, true);
  remote.startIfRemembered();
  QVERIFY(remote.isOn());
  const uint16_t again = remote.port();
  QCOMPARE(getState(again).status, 200);
  WsClient second(again);
  QVERIFY(second.ok());
  QVERIFY(s.window->close());
  QVERIFY(!remote.isOn());
  QCOMPARE(httpGet(again, "/api/v1/state").status, 0);
}

void RemoteAccessTest::refusedStartsShowWhyAndStayOff_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("trouble");
  QTest::addColumn<QString>("shown");  // %1: the address or the token file
  for (int language : {0, 1}) {
    const bool en = language == 1;
    const QByteArray tag = en ? " en" : " zh";
    QTest::newRow("token file others can read" + tag)
        << language << "token"
        << (en ? "Not switched on: a network address needs a token, but the token file %1 can "
                 "be read by other users, holds no token or cannot be read or written"
               : "无法开启：局域网地址需要令牌，但令牌文件 %1 其他用户可读、内容无效或无法读写");
    QTest::newRow("port in use" + tag)
        << language << "port"
        << (en ? "Not switched on: cannot listen on %1 (the port may be in use)"
               : "无法开启：无法在 %1 上监听（端口可能已被占用）");
    QTest::newRow("no port" + tag)
        << language << "address"
        << (en ? "The address '%1' must be ADDR:PORT, e.g. 127.0.0.1:8744"
               : "地址“%1”应写成 地址:端口，例如 127.0.0.1:8744");
  }
}

void RemoteAccessTest::refusedStartsShowWhyAndStayOff() {
  QFETCH(int, language);
  QFETCH(QString, trouble);
  QFETCH(QString, shown);
  Shell s(ShellOptions().lang(language));
  RemoteAccess& remote = s.window->remote();
  remote.tokenPath = s.dir.filePath("config/token").toStdString();
  QTcpServer taken;
  QString address = "0.0.0.0:0";
  if (trouble == "token") {
    QDir().mkpath(s.dir.filePath("config"));
    QFile file(s.dir.filePath("config/token"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0123456789abcdef0123456789abcdef\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
  } else if (trouble == "port") {
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    address = "127.0.0.1:" + QString::number(taken.serverPort());
  } else {
    address = "127.0.0.1";
  }

  // From the application menu, as a person opens it.
  QAction* item = s.window->ribbon().action(ID_APP_REMOTE_ACCESS);
  QVERIFY(item);
  item->trigger();
  auto* w = qobject_cast<RemoteAccessWindow*>(s.window->tools().window(kRemoteAccessWindow));
  QVERIFY(w);
  QVERIFY(!w->onSwitch()->isChecked());  // off by default
  w->addressEdit()->setText(address);
  w->onSwitch()->click();
  QVERIFY(!remote.isOn());
  QVERIFY(!w->onSwitch()->isChecked());
  QCOMPARE(w->errorLabel()->text(),
           shown.arg(trouble == "token" ? s.dir.filePath("config/token") : address));
  QVERIFY(!w->errorLabel()->isHidden());
  if (trouble != "address") {
    QVERIFY(!w->errorLabel()->toolTip().isEmpty());  // the system's reason
  }
  QCOMPARE(s.settings.value(kKeyRemoteOn).toBool(), false);
  QCOMPARE(remote.address(), address);  // kept for the next try
  if (trouble == "token") {
    // A new token replaces the unsafe file; then it switches on.
    QVERIFY(remote.newToken());
    w->onSwitch()->click();
    QVERIFY(remote.isOn());
    QVERIFY(w->errorLabel()->isHidden());
  }
  if (trouble == "port") {
    save(*w, "remote-access-refused-" + tag(LanguageFromIndex(language)));
  }
}

void RemoteAccessTest::networkAddressWithTokenInBothLanguages_data() {
  QTest::addColumn<int>("language");
  QTest::newRow("zh") << 0;
  QTest::newRow("en") << 1;
}

void RemoteAccessTest::networkAddressWithTokenInBothLanguages() {
  QFETCH(int, language);
  Shell s(ShellOptions().lang(language));
  RemoteAccess& remote = s.window->remote();
  remote.tokenPath = s.dir.filePath("config/token").toStdString();
  auto* w = qobject_cast<RemoteAccessWindow*>(s.window->tools().open(kRemoteAccessWindow));
  QVERIFY(w);
  const bool en = language == 1;
  AX7_VERIFY_SHOWN(*w,
                   en ? "Remote access on (phones and scripts control the box)"
                      : "开启远程控制（手机和脚本可控制本机）",
                   en ? "Off" : "未开启", "127.0.0.1:8744",
                   en ? "Not needed on this computer's own address" : "本机地址无需令牌");
  QVERIFY(w->qrLabel()->isHidden());

  // Letting the local network in keeps the port; the token is made when switched on.
  w->addressEdit()->setText("127.0.0.1:0");
  emit w->addressEdit()->editingFinished();
  w->networkChoice()->click();
  QCOMPARE(w->addressEdit()->text(), QString("0.0.0.0:0"));
  AX7_VERIFY_SHOWN(*w, en ? "Made and kept when switched on" : "开启时生成并保存");
  w->onSwitch()->click();
  QVERIFY2(remote.isOn(), qPrintable(remote.error()));
  QFile file(s.dir.filePath("config/token"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString token = QString::fromLatin1(file.readAll()).trimmed();
  QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  QCOMPARE(remote.token(), token);
  const QString page = remote.pageAddress();
  QVERIFY2(page.startsWith("http://") &&
               page.endsWith(QString(":%1/#token=%2").arg(remote.port()).arg(token)),
           qPrintable(page));
  AX7_VERIFY_SHOWN(*w, page, token, en ? "New token" : "新令牌",
                   en ? "Scan this code with the phone" : "用手机扫描此二维码");
  QVERIFY(!w->qrLabel()->pixmap().isNull());
  QVERIFY(!w->addressEdit()->isEnabled());
  QCOMPARE(w->errorLabel()->isHidden(), true);
  save(*w, "remote-access-on-" + tag(LanguageFromIndex(language)));

  // Requests need the token; a new one replaces it at once.
  const uint16_t port = remote.port();
  const auto withToken = [](const QString& t) {
    return Headers{{"Authorization", "Bearer " + t.toStdString()}};
  };
  QCOMPARE(offThread([&] { return httpGet(port, "/api/v1/state", withToken(token)); }).status, 200);
  w->newTokenButton()->click();
  QVERIFY(remote.isOn());
  QVERIFY(remote.token() != token);
  AX7_VERIFY_SHOWN(*w, remote.token());
  const uint16_t now = remote.port();
  QCOMPARE(
      offThread([&] { return httpGet(now, "/api/v1/state", withToken(remote.token())); }).status,
      200);
}

void RemoteAccessTest::mqttPublishesTheBoxAndTakesCommandsLikeTheWindow() {
  if (!MqttBroker::installed()) QSKIP("mosquitto is not installed");
  QTemporaryDir folder;
  MqttBroker broker(folder.path().toStdString());
  QVERIFY(broker.start());
  MqttClient c(broker.port());
  Shell s;
  allowFullVolume(s);
  RemoteAccess& remote = s.window->remote();
  auto* w = openWindow(s);
  QVERIFY(w);
  typeInto(w->mqttUrlEdit(), QString::fromStdString(broker.url()));
  QVERIFY(w->mqttErrorLabel()->isHidden());
  w->mqttSwitch()->click();
  QVERIFY2(remote.isMqttOn(), qPrintable(remote.mqttError()));
  QVERIFY(!remote.isOn());  // the broker needs no HTTP server
  QVERIFY(!w->mqttUrlEdit()->isEnabled());

  // Discovery for every entity, the availability and the values.
  const std::string base = kBase;
  QVERIFY(brokerSees(c, message(base + "/availability", "online")));
  QVERIFY(brokerSees(c, [](const std::vector<MqttMessage>& all) {
    size_t configs = 0;
    for (const MqttMessage& m : all) {
      configs += m.topic.rfind("homeassistant/", 0) == 0 &&
                 m.topic.find("/ax7_SIM0001/") != std::string::npos;
    }
    return configs >= mqtt::Entities().size();
  }));
  const int before = micMaster(s);
  QVERIFY(brokerSees(c, message(base + "/state/mic.volume", std::to_string(before))));
  QTRY_COMPARE(w->mqttStateLabel()->text(),
               QString("已连接到 127.0.0.1:%1").arg(broker.port()));

  // The window's own edit of a value, for the reports it sends, then taken back.
  const int wanted = before >= 90 ? before - 7 : before + 7;
  const std::vector<std::string> byWindow = windowEdit(s, wanted);
  QVERIFY(!byWindow.empty());
  SettingsHistory& history = s.window->history();
  QVERIFY(history.undo() > 0);
  QCOMPARE(micMaster(s), before);
  s.core().queue.waitIdle();  // the undo's reports are out

  // The same value on the set topic: the same reports, the slider moves, one "(remote)" step.
  s.clock.advance(1000);
  s.clearSent();
  c.clear();
  c.publish(base + "/set/mic.volume", std::to_string(wanted));
  QTRY_COMPARE_WITH_TIMEOUT(micSlider(s)->value(), wanted, 20000);
  QCOMPARE(micMaster(s), wanted);
  QCOMPARE(s.sent(), byWindow);
  QVERIFY2(history.undoText().endsWith("（远程）"), qPrintable(history.undoText()));
  QVERIFY(brokerSees(c, message(base + "/state/mic.volume", std::to_string(wanted))));

  // An undo in the window reaches the broker.
  c.clear();
  QVERIFY(history.undo() > 0);
  QVERIFY(brokerSees(c, message(base + "/state/mic.volume", std::to_string(before))));

  // Off says offline; on again as remembered (the next start of the program); quitting
  // leaves the broker.
  c.clear();
  w->mqttSwitch()->click();
  QVERIFY(!remote.isMqttOn());
  QVERIFY(brokerSees(c, message(base + "/availability", "offline")));
  QCOMPARE(s.settings.value(kKeyMqttOn).toBool(), false);
  QCOMPARE(w->mqttStateLabel()->text(), QString("未开启"));
  s.settings.setValue(kKeyMqttOn, true);
  c.clear();
  remote.startIfRemembered();
  QVERIFY(remote.isMqttOn());
  QCOMPARE(remote.mqttSetting().url, QString::fromStdString(broker.url()));
  QVERIFY(brokerSees(c, message(base + "/availability", "online")));
  c.clear();
  QVERIFY(s.window->close());
  QVERIFY(!remote.isMqttOn());
  QVERIFY(brokerSees(c, message(base + "/availability", "offline")));
  QCOMPARE(s.settings.value(kKeyMqttOn).toBool(), true);
}

void RemoteAccessTest::mqttRefusesBadInputAndChangesNothing_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("url");  // accepted before the bad input
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");  // %1: the typed text
  const QString junk = QDir::temp().filePath("ax7-mqtt-not-a-certificate.txt");
  {
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a certificate\n");
  }
  for (int language : {0, 1}) {
    const bool en = language == 1;
    const QByteArray tag = en ? " en" : " zh";
    QTest::newRow("password in the address" + tag)
        << language << "mqtt://127.0.0.1" << IDC_MQTT_URL << "mqtt://ha:s3cret@127.0.0.1"
        << (en ? "No password in the broker's address: type it in the Password field"
               : "服务器地址中不能含密码：请填在“密码”一栏");
    QTest::newRow("unknown scheme" + tag)
        << language << "mqtt://127.0.0.1" << IDC_MQTT_URL << "http://127.0.0.1"
        << (en ? "The broker's address must start with mqtt:// or mqtts://"
               : "服务器地址应以 mqtt:// 或 mqtts:// 开头");
    QTest::newRow("port out of range" + tag)
        << language << "mqtt://127.0.0.1" << IDC_MQTT_URL << "mqtt://127.0.0.1:99999"
        << (en ? "The broker's address must be mqtt://[USER@]HOST[:PORT]"
               : "服务器地址应写成 mqtt://[用户名@]主机[:端口]");
    QTest::newRow("unreadable CA file" + tag)
        << language << "mqtts://127.0.0.1" << IDC_MQTT_CA << "/no/such/ca.pem"
        << (en ? "Cannot read the CA file %1" : "无法读取 CA 证书文件 %1");
    QTest::newRow("CA file without a certificate" + tag)
        << language << "mqtts://127.0.0.1" << IDC_MQTT_CA << junk
        << (en ? "The file %1 holds no PEM certificate" : "文件 %1 中没有 PEM 格式的证书");
    QTest::newRow("CA file on a plain broker" + tag)
        << language << "mqtt://127.0.0.1" << IDC_MQTT_CA << junk
        << (en ? "A CA file needs an mqtts:// broker" : "CA 证书只用于 mqtts:// 服务器");
    QTest::newRow("wildcard in the prefix" + tag)
        << language << "mqtt://127.0.0.1" << IDC_MQTT_PREFIX << "home/#"
        << (en ? "The topic prefix '%1' must be one or more levels without + or #, e.g. ax7"
               : "主题前缀“%1”应为一级或多级，不含 + 或 #，例如 ax7");
    QTest::newRow("password without a user" + tag)
        << language << "mqtt://127.0.0.1" << IDC_MQTT_PASSWORD << "s3cret"
        << (en ? "A password needs a user name: write the broker as mqtt://USER@HOST"
               : "密码需要用户名：请写成 mqtt://用户名@主机");
  }
}

void RemoteAccessTest::mqttRefusesBadInputAndChangesNothing() {
  QFETCH(int, language);
  QFETCH(QString, url);
  QFETCH(int, field);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  Shell s(ShellOptions().lang(language));
  RemoteAccess& remote = s.window->remote();
  auto* w = openWindow(s);
  QVERIFY(w);
  typeInto(w->mqttUrlEdit(), url);
  QVERIFY2(w->mqttErrorLabel()->isHidden(), qPrintable(w->mqttErrorLabel()->text()));
  const MqttSetting kept = remote.mqttSetting();
  QCOMPARE(kept.url, url);

  QLineEdit* edit = nullptr;
  for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
    if (e->property("ax7Id").toInt() == field) edit = e;
  }
  QVERIFY(edit);
  typeInto(edit, typed);
  QCOMPARE(w->mqttErrorLabel()->text(), shown.contains("%1") ? shown.arg(typed) : shown);
  QVERIFY(!w->mqttErrorLabel()->isHidden());
  QVERIFY(remote.mqttSetting() == kept);
  QVERIFY(!remote.hasMqttPassword());
  // Switching on does not take it either.
  w->mqttSwitch()->click();
  QVERIFY(!remote.isMqttOn());
  QVERIFY(!w->mqttSwitch()->isChecked());
  QVERIFY(!w->mqttErrorLabel()->isHidden());
  QCOMPARE(s.settings.value(kKeyMqttOn).toBool(), false);
  // A password is never repeated, kept or written down.
  s.settings.sync();
  QVERIFY(!w->mqttErrorLabel()->text().contains("s3cret"));
  QVERIFY(!w->mqttErrorLabel()->toolTip().contains("s3cret"));
  QVERIFY(!fileText(s.dir.filePath("profile.ini")).contains("s3cret"));
}

void RemoteAccessTest::mqttPasswordIsKeptPrivateAndABadOneIsShown() {
  if (!MqttBroker::installed()) QSKIP("mosquitto is not installed");
  QTemporaryDir folder;
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
  const std::filesystem::path users = folder.filePath("users").toStdString();
  if (!MqttBroker::passwordFile(users, "ha", "right-pw")) QSKIP("mosquitto_passwd is missing");
  MqttBroker broker(folder.path().toStdString(), 0,
                    "allow_anonymous false\npassword_file " + users.string() + "\n");
  QVERIFY(broker.start());
  Shell s(ShellOptions().lang(1));
  RemoteAccess& remote = s.window->remote();
  auto* w = openWindow(s);
  QVERIFY(w);
  QCOMPARE(w->mqttPasswordEdit()->echoMode(), QLineEdit::Password);
  QCOMPARE(w->mqttPasswordEdit()->placeholderText(),
           QString("None (the user goes in the broker's address)"));
  const QString url = QString("mqtt://ha@127.0.0.1:%1").arg(broker.port());
  typeInto(w->mqttUrlEdit(), url);
  typeInto(w->mqttPasswordEdit(), "wrong-pw");
  // Kept, and gone from the field.
  QVERIFY(w->mqttPasswordEdit()->text().isEmpty());
  QCOMPARE(w->mqttPasswordEdit()->placeholderText(), QString("Kept (type a new one to replace it)"));
  const QString kept = s.dir.filePath("config/mqtt-password");
  QCOMPARE(fileText(kept), QString("wrong-pw"));
  QCOMPARE(QFile(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                        QFile::WriteOther),
           QFile::Permissions());

  w->mqttSwitch()->click();
  QVERIFY(remote.isMqttOn());
  QTRY_COMPARE_WITH_TIMEOUT(w->mqttStateLabel()->text(), QString("Refused: bad user or password"),
                            20000);
  w->mqttSwitch()->click();
  typeInto(w->mqttPasswordEdit(), "right-pw");
  w->mqttSwitch()->click();
  QTRY_COMPARE_WITH_TIMEOUT(w->mqttStateLabel()->text(),
                            QString("Connected to 127.0.0.1:%1").arg(broker.port()), 20000);
  save(*w, "remote-access-mqtt-password-en");

  // In plain view nowhere: the settings, the trace, the window.
  s.settings.sync();
  for (const char* secret : {"right-pw", "wrong-pw"}) {
    QVERIFY(!fileText(s.dir.filePath("profile.ini")).contains(secret));
    for (const std::string& phase : s.trace.phases()) {
      QVERIFY2(phase.find(secret) == std::string::npos, phase.c_str());
    }
    QVERIFY(!shownTexts(*w).join("|").contains(secret));
  }

  // Another user does not get this one's password.
  w->mqttSwitch()->click();
  typeInto(w->mqttUrlEdit(), QString("mqtt://guest@127.0.0.1:%1").arg(broker.port()));
  QVERIFY(!remote.hasMqttPassword());
  QVERIFY(!QFile::exists(kept));
}

void RemoteAccessTest::mqttStatesInBothLanguages_data() {
  QTest::addColumn<int>("language");
  QTest::newRow("zh") << 0;
  QTest::newRow("en") << 1;
}

void RemoteAccessTest::mqttStatesInBothLanguages() {
  if (!MqttBroker::installed()) QSKIP("mosquitto is not installed");
  QFETCH(int, language);
  const bool en = language == 1;
  QTemporaryDir folder;
  MqttBroker broker(folder.path().toStdString());
  QVERIFY(broker.start());
  Shell s(ShellOptions().lang(language));
  RemoteAccess& remote = s.window->remote();
  auto* w = openWindow(s);
  QVERIFY(w);
  AX7_VERIFY_SHOWN(*w, en ? "MQTT (Home Assistant)" : "MQTT（Home Assistant）",
                   en ? "Publish the box on an MQTT broker" : "在 MQTT 服务器上发布本机",
                   en ? "Broker:" : "服务器：", en ? "Password:" : "密码：",
                   en ? "CA file:" : "CA 证书：", en ? "Browse..." : "浏览...",
                   en ? "Client id:" : "客户端 ID：", en ? "Topic prefix:" : "主题前缀：",
                   en ? "Discovery prefix:" : "发现前缀：", "ax7", "homeassistant",
                   en ? "State:" : "状态：", en ? "Off" : "未开启");

  // Nothing listens there: said, and tried again later.
  typeInto(w->mqttUrlEdit(), QString("mqtt://127.0.0.1:%1").arg(freePort()));
  w->mqttSwitch()->click();
  QVERIFY(remote.isMqttOn());
  const QString unreachable = en ? "Broker unreachable: retrying in %1 s" : "无法连接服务器：%1 秒后重试";
  const QString before = unreachable.left(unreachable.indexOf("%1"));
  QTRY_VERIFY_WITH_TIMEOUT(w->mqttStateLabel()->text().startsWith(before), 20000);
  const mqtt::BrokerState down = remote.mqttState();
  QCOMPARE(down.kind, mqtt::BrokerState::Kind::Unreachable);
  QVERIFY(down.retrySeconds >= 1);
  QVERIFY(!down.detail.empty());  // the system's reason, as the tool tip
  save(*w, "remote-access-mqtt-unreachable-" + tag(LanguageFromIndex(language)));

  // A CA file from the chooser (the program's file dialog): checked as if typed.
  w->mqttSwitch()->click();
  typeInto(w->mqttUrlEdit(), "mqtts://127.0.0.1");
  const QString junk = folder.filePath("junk.pem");
  {
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a certificate\n");
  }
  const int dialogs = s.prompter.openDialogs;
  s.prompter.openFile = junk;
  w->mqttBrowseButton()->click();
  QCOMPARE(s.prompter.openDialogs, dialogs + 1);
  QCOMPARE(w->mqttErrorLabel()->text(),
           QString(en ? "The file %1 holds no PEM certificate" : "文件 %1 中没有 PEM 格式的证书")
               .arg(junk));
  QVERIFY(remote.mqttSetting().caFile.isEmpty());
  if (makeCertificates(folder.path().toStdString(), "ca", false)) {
    s.prompter.openFile = folder.filePath("ca.pem");
    w->mqttBrowseButton()->click();
    QCOMPARE(remote.mqttSetting().caFile, folder.filePath("ca.pem"));
    QCOMPARE(w->mqttCaEdit()->text(), folder.filePath("ca.pem"));
    QVERIFY(w->mqttErrorLabel()->isHidden());
    typeInto(w->mqttCaEdit(), "");
  }

  // A real broker.
  typeInto(w->mqttUrlEdit(), QString::fromStdString(broker.url()));
  typeInto(w->mqttClientIdEdit(), "living-room");
  QVERIFY(w->mqttErrorLabel()->isHidden());
  w->mqttSwitch()->click();
  QTRY_COMPARE_WITH_TIMEOUT(
      w->mqttStateLabel()->text(),
      QString(en ? "Connected to 127.0.0.1:%1" : "已连接到 127.0.0.1:%1").arg(broker.port()), 20000);
  AX7_VERIFY_SHOWN(*w, QString::fromStdString(broker.url()), "living-room");
  save(*w, "remote-access-mqtt-" + tag(LanguageFromIndex(language)));
}

QTEST_MAIN(RemoteAccessTest)
#include "shell_remoteaccess_qtest.moc"
