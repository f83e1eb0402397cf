#pragma once

class TConnection;

/// Data for trying the program and for measuring it.
namespace DemoData {

/// Whether the register holds no department, kind or firm yet.
bool IsEmpty(TConnection& Db);
/// Fills an empty register with a demo organisation: departments with
/// sub-departments, workplaces with telephones and users, devices with their
/// components, consumables and software, kinds, models, producers, suppliers
/// and incoming documents. The same data on every run. Throws when the
/// register is not empty.
void Fill(TConnection& Db);

/// The size of a generated register.
struct TScale {
  int Departments = 1000;
  int Workplaces = 10; // per department
  int Devices = 10;    // per workplace
  int Components = 0;  // per device
  /// What the summary counts: the entries' dates of manufacture and sale and
  /// warranties, a computer per workplace with a network name and the last
  /// check's answer, and toner replaced twice at every fiftieth device.
  bool Summary = false;
};
/// Fills an empty register with a large regular one for benchmarks: the
/// same rows on every run. Rows go in by batches of their own transactions,
/// so a fill that fails leaves the batches before it.
void FillScale(TConnection& Db, const TScale& Scale);

} // namespace DemoData
