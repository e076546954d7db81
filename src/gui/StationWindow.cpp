#include "gui/StationWindow.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "core/MessageBoxAnswers.h"
#include "gui/Artwork.h"
#include "gui/QtText.h"
#include "launch/StationRowText.h"

namespace velunor::gui {

namespace {

constexpr const char* kWindowTitle = "Velunor Downloader - Station";
constexpr int kPortsBoxLines = 3;
constexpr int kPortWidth = 150;
constexpr int kPathWidth = 170;
constexpr int kProgressWidth = 110;

QMessageBox::Icon IconOf(MbIcon icon) {
  switch (icon) {
    case MbIcon::Information: return QMessageBox::Information;
    case MbIcon::Warning: return QMessageBox::Warning;
    case MbIcon::Error: return QMessageBox::Critical;
    case MbIcon::Question: return QMessageBox::Question;
    case MbIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QLineEdit* AddField(QFormLayout* form, const QString& label, const char* objectName, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(objectName));
  form->addRow(label, field);
  return field;
}

}  // namespace

StationWindow::StationWindow(const StationForm& start, Wording wording, QWidget* parent)
    : QWidget(parent, Qt::Window), wording_(wording) {
  setObjectName(QStringLiteral("stationWindow"));
  setWindowTitle(wording_.Text(kWindowTitle));
  setWindowIcon(QIcon(ArtworkPath(kProgramIconName)));
  auto* layout = new QVBoxLayout(this);

  // The batch's answers: given once, before any unit starts. What every mode asks on the
  // left, what production adds on the right.
  auto* common = new QFormLayout;
  auto* productionForm = new QFormLayout;
  ports_ = new QPlainTextEdit(this);
  ports_->setObjectName(QStringLiteral("stationPorts"));
  ports_->setPlainText(ToQt(start.ports));
  ports_->setFixedHeight(ports_->fontMetrics().lineSpacing() * kPortsBoxLines + 10);
  ports_->setToolTip(wording_.Text("One port a line: a device, rfc2217://HOST:PORT or socket://HOST:PORT"));
  common->addRow(wording_.Text("Ports (one a line):"), ports_);
  codFile_ = AddField(common, wording_.Text("COD file:"), "stationCodFile", this);
  codFile_->setPlaceholderText(wording_.Text("the program's own COD file"));
  config_ = AddField(common, wording_.Text("Configuration pages:"), "stationConfig", this);
  config_->setPlaceholderText(wording_.Text("D,D,... one a page; empty: as the file has them"));
  params_ = AddField(common, wording_.Text("Parameters:"), "stationParams", this);
  params_->setPlaceholderText(wording_.Text("ROW=VALUE or DMn=VALUE, separated by blanks"));
  production_ = new QCheckBox(wording_.Text("Production mode"), this);
  production_->setObjectName(QStringLiteral("stationProduction"));
  production_->setChecked(start.production);
  productionForm->addRow(QString(), production_);
  operator_ = AddField(productionForm, wording_.Text("Operator:"), "stationOperator", this);
  operator_->setText(ToQt(start.operatorName));
  customer_ = AddField(productionForm, wording_.Text("Customer:"), "stationCustomer", this);
  comment_ = AddField(productionForm, wording_.Text("Comment:"), "stationComment", this);
  serials_ = new QLineEdit(this);
  serials_->setObjectName(QStringLiteral("stationSerials"));
  serials_->setPlaceholderText(wording_.Text("2345-2360, or a file with one number a line"));
  auto* serialsRow = new QHBoxLayout;
  serialsRow->addWidget(serials_);
  browse_ = new QPushButton(wording_.Text("Browse..."), this);
  QPushButton* browse = browse_;
  serialsRow->addWidget(browse);
  productionForm->addRow(wording_.Text("Serial numbers:"), serialsRow);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, wording_.Text("Serial numbers"), QString(),
                                                      QString(), nullptr, QFileDialog::DontUseNativeDialog);
    if (!file.isEmpty()) serials_->setText(file);
  });
  connect(production_, &QCheckBox::toggled, this, [this] { SetRunning(false); });
  auto* forms = new QHBoxLayout;
  forms->addLayout(common, 1);
  forms->addSpacing(12);
  forms->addLayout(productionForm, 1);
  layout->addLayout(forms);

  // A row per unit.
  table_ = new QTableWidget(0, kStationColumns, this);
  table_->setObjectName(QStringLiteral("stationUnits"));
  QStringList titles;
  for (const char* title : StationColumnTitles()) titles << wording_.Text(title);
  table_->setHorizontalHeaderLabels(titles);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideMiddle);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Names and paths are long: their middle gives way first (the whole text is the cell's tip).
  for (const auto& [column, width] : {std::pair{kColPort, kPortWidth}, std::pair{kColStableName, kPathWidth},
                                      std::pair{kColReport, kPathWidth}}) {
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    table_->setColumnWidth(column, width);
  }
  header->setSectionResizeMode(kColState, QHeaderView::Stretch);
  header->setSectionResizeMode(kColProgress, QHeaderView::Fixed);
  table_->setColumnWidth(kColProgress, kProgressWidth);
  layout->addWidget(table_, 1);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("stationSummary"));
  summary_->setTextFormat(Qt::PlainText);
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_->setMinimumHeight(summary_->fontMetrics().lineSpacing() * 2 + 4);
  layout->addWidget(summary_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  start_ = new QPushButton(wording_.Text("&Start"), this);
  start_->setObjectName(QStringLiteral("stationStart"));
  start_->setDefault(true);
  stop_ = new QPushButton(wording_.Text("S&top"), this);
  stop_->setObjectName(QStringLiteral("stationStop"));
  stop_->setToolTip(wording_.Text("Every unit stops at its next safe point"));
  auto* close = new QPushButton(wording_.Text("&Close"), this);
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(start_, &QPushButton::clicked, this, &StationWindow::startPressed);
  connect(stop_, &QPushButton::clicked, this, &StationWindow::stopPressed);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  SetRunning(false);
  resize(1180, 560);
}

StationWindow::~StationWindow() = default;

StationForm StationWindow::Form() const {
  StationForm form;
  form.ports = FromQt(ports_->toPlainText());
  form.production = production_->isChecked();
  form.operatorName = FromQt(operator_->text());
  form.codFile = FromQt(codFile_->text().trimmed());
  form.config = FromQt(config_->text().trimmed());
  form.params = FromQt(params_->text().trimmed());
  form.customer = FromQt(customer_->text());
  form.comment = FromQt(comment_->text());
  form.serials = FromQt(serials_->text().trimmed());
  return form;
}

void StationWindow::ShowUnits(const std::vector<StationUnitView>& units) {
  table_->setRowCount(0);
  rowPorts_.clear();
  table_->setRowCount(static_cast<int>(units.size()));
  for (std::size_t i = 0; i < units.size(); ++i) {
    const int row = static_cast<int>(i);
    rowPorts_.push_back(units[i].port);
    for (int column = 0; column < kStationColumns; ++column) {
      if (column != kColProgress) table_->setItem(row, column, new QTableWidgetItem);
    }
    auto* bar = new QProgressBar(table_);
    bar->setRange(0, 100);
    bar->setTextVisible(true);
    table_->setCellWidget(row, kColProgress, bar);
    FillRow(row, units[i]);
  }
  summary_->clear();
}

void StationWindow::ShowUnit(const StationUnitView& unit) {
  const int row = RowOf(unit.port);
  if (row >= 0) FillRow(row, unit);
}

void StationWindow::FillRow(int row, const StationUnitView& unit) {
  for (int column = 0; column < kStationColumns; ++column) {
    if (column == kColProgress) continue;
    QTableWidgetItem* item = table_->item(row, column);
    if (!item) continue;
    item->setText(ToQt(StationCellShown(unit, static_cast<StationColumn>(column), wording_.language())));
    item->setToolTip(item->text());
  }
  if (unit.phase == UnitPhase::Done) {
    QTableWidgetItem* result = table_->item(row, kColResult);
    if (result) result->setForeground(unit.succeeded ? QColor(0, 120, 0) : QColor(180, 0, 0));
  }
  if (auto* bar = qobject_cast<QProgressBar*>(table_->cellWidget(row, kColProgress))) {
    bar->setValue(StationProgressPercent(unit));
  }
}

int StationWindow::RowOf(const std::string& port) const {
  for (std::size_t i = 0; i < rowPorts_.size(); ++i) {
    if (rowPorts_[i] == port) return static_cast<int>(i);
  }
  return -1;
}

void StationWindow::ShowSummary(const StationSummary& summary) {
  for (const StationUnitView& unit : summary.units) ShowUnit(unit);
  const std::string files = StationFilesText(summary);
  summary_->setText(wording_.Lines(StationVerdictText(summary) + (files.empty() ? "" : "\n" + files)));
}

void StationWindow::ShowProblem(const std::string& text) { summary_->setText(wording_.Lines(text)); }

void StationWindow::SetRunning(bool running) {
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  for (QWidget* field : {static_cast<QWidget*>(ports_), static_cast<QWidget*>(production_),
                         static_cast<QWidget*>(codFile_), static_cast<QWidget*>(config_),
                         static_cast<QWidget*>(params_)}) {
    field->setEnabled(!running);
  }
  const bool production = production_->isChecked();
  for (QWidget* field : {static_cast<QWidget*>(operator_), static_cast<QWidget*>(customer_),
                         static_cast<QWidget*>(comment_), static_cast<QWidget*>(serials_),
                         static_cast<QWidget*>(browse_)}) {
    field->setEnabled(!running && production);
  }
}

void StationWindow::Ask(const std::string& port, const MessageBoxRequest& request,
                        std::function<void(int)> answer) {
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("stationQuestion"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->setWindowTitle(ToQt(port + ": ") + wording_.Text(request.caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(wording_.Text("Port " + port + ":") + QStringLiteral("\n") + wording_.Lines(request.text));
  box->setIcon(IconOf(request.icon));
  box->setProperty("port", ToQt(port));
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (const BoxButton& b : ButtonsOf(request.buttons)) {
    buttons.emplace_back(box->addButton(wording_.Text(b.caption), QMessageBox::ActionRole), b.result);
  }
  if (!buttons.empty()) box->setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
  questions_.push_back(Question{box, std::move(answer), SafeAnswer(request)});
  connect(box, &QMessageBox::buttonClicked, this, [this, box, buttons](QAbstractButton* clicked) {
    for (const auto& [button, result] : buttons) {
      if (button == clicked) Answer(box, result);
    }
  });
  box->show();
}

void StationWindow::Answer(QMessageBox* box, int result) {
  for (auto question = questions_.begin(); question != questions_.end(); ++question) {
    if (question->box != box) continue;
    const std::function<void(int)> answer = std::move(question->answer);
    questions_.erase(question);
    box->hide();
    box->deleteLater();
    answer(result);
    return;
  }
}

std::vector<QMessageBox*> StationWindow::OpenQuestions() const {
  std::vector<QMessageBox*> boxes;
  for (const Question& question : questions_) {
    if (question.box) boxes.push_back(question.box);
  }
  return boxes;
}

// Each open box gives its safe answer: the batch has ended or is being stopped.
void StationWindow::CloseQuestions() {
  while (!questions_.empty()) {
    Question& question = questions_.front();
    if (!question.box) {
      questions_.erase(questions_.begin());
      continue;
    }
    Answer(question.box, question.safeAnswer);
  }
}

void StationWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  CloseQuestions();
  event->accept();
}

}  // namespace velunor::gui
