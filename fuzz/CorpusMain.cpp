// The suite's run of a fuzz target: every file of the folders given, once
// each, through the target's entry. A crash or a sanitizer's report fails the
// test; libFuzzer builds (VX_FUZZ) link libFuzzer's own main instead.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv) {
  int Files = 0;
  for (int A = 1; A < argc; ++A) {
    const QDir Dir(QString::fromLocal8Bit(argv[A]));
    if (!Dir.exists()) {
      std::fprintf(stderr, "no corpus folder %s\n", argv[A]);
      return 2;
    }
    for (const QString& Name : Dir.entryList(QDir::Files, QDir::Name)) {
      QFile F(Dir.filePath(Name));
      if (!F.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(F.fileName()));
        return 2;
      }
      const QByteArray Bytes = F.readAll();
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.constData()),
                             size_t(Bytes.size()));
      ++Files;
    }
  }
  std::printf("%d inputs\n", Files);
  return Files > 0 ? 0 : 2;
}
