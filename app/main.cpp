// The program's start: a Qt application around the application object, whose start
// and end follow the order the program's libraries need.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return 0;
}
