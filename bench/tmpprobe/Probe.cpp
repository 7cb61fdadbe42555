#include "app/XAppMainWin.h"
#include "support/AppConstants.h"
#include "support/SystemUtils.h"
#include "util/DialogDriver.h"
#include "vault/QVLData.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QWebView>
#include <QWebFrame>
#include <cstdio>
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SystemUtils::RegisterUiData(AppConstants::kUiDataName);
  QVLData::instance().checkPassword("bench@example.org", "bench master 2024");
  {
    QElapsedTimer c; c.start();
    XAppMainWin* login = new XAppMainWin(nullptr);
    login->gotoUrl(SystemUtils::GetQrcUrl("login.html#face=login"));
    login->WaitForPageLoad();
    std::printf("login page first %.0f\n", c.nsecsElapsed()/1e6);
    delete login;
  }
  for (int round = 0; round < 3; ++round) {
  QElapsedTimer c; c.start();
  XAppMainWin* win = new XAppMainWin(nullptr);
  double t1 = c.nsecsElapsed()/1e6;
  win->winId();
  double t2 = c.nsecsElapsed()/1e6;
  win->gotoUrl(SystemUtils::GetQrcUrl("index.html"));
  double t3 = c.nsecsElapsed()/1e6;
  win->WaitForPageLoad();
  double t4 = c.nsecsElapsed()/1e6;
  win->ResizeToPageSize(); win->CenterOnScreen();
  double t5 = c.nsecsElapsed()/1e6;
  QString perf = DialogDriver::eval(win, "JSON.stringify(window.performance && performance.timing ? {dcl: performance.timing.domContentLoadedEventEnd - performance.timing.navigationStart, load: performance.timing.loadEventEnd - performance.timing.navigationStart, resp: performance.timing.responseEnd - performance.timing.navigationStart, domi: performance.timing.domInteractive - performance.timing.navigationStart} : {})").toString();
  std::printf("ctor %.0f winId %.0f goto %.0f wait %.0f size %.0f  %s\n", t1, t2-t1, t3-t2, t4-t3, t5-t4, qPrintable(perf));
  delete win;
  }
}
