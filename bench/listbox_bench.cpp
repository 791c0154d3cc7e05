// The framework's list and text field at the sizes the program meets: a
// 20,000-entry folder listed at the top and under an expanded row, and a
// multi-megabyte text set into a field. Each is measured next to the plain Qt
// widget doing the same work, so the ratio is what to read.

#include "framework/editfield.h"
#include "framework/listbox.h"
#include "framework/picture.h"
#include "framework/window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 20000;

fw::Window& benchWindow()
{
    static fw::Window* window = [] {
        auto* w = new fw::Window(QStringLiteral("BenchWindow"));
        w->SetWidth(400);
        w->SetHeight(600);
        w->Show();
        return w;
    }();
    return *window;
}

// The row rule's work per entry: a row, its folder path in column 1, an icon.
void BM_ListboxTopLevelRows(benchmark::State& state)
{
    auto* list = benchWindow().AddControl<fw::Listbox>(QStringLiteral("ListBench"));
    list->SetBounds(0, 0, 400, 600);
    list->SetColumnCount(2);
    list->SetColumnWidths(QStringLiteral("100%,0"));
    fw::PicturePtr icon = fw::NewPicture(14, 14, 32);
    for (auto _ : state) {
        list->DeleteAllRows();
        for (int i = 0; i < kRows; ++i) {
            if (i % 10 == 0)
                list->AddFolder(QStringLiteral("folder%1/").arg(i));
            else
                list->AddRow(QStringLiteral("file%1.txt").arg(i));
            list->SetCell(list->LastIndex(), 1, QStringLiteral("/some/folder/"));
            list->SetRowPicture(list->LastIndex(), icon);
        }
        QCoreApplication::processEvents(); // the repaint it caused
    }
    delete list;
}
BENCHMARK(BM_ListboxTopLevelRows)->Unit(benchmark::kMillisecond);

// The same rows added under the first of 20,000 rows while it expands.
void BM_ListboxExpandFirstRow(benchmark::State& state)
{
    auto* list = benchWindow().AddControl<fw::Listbox>(QStringLiteral("ListBench2"));
    list->SetBounds(0, 0, 400, 600);
    list->SetColumnCount(2);
    list->SetHierarchical(true);
    list->ExpandRow = [list](int) {
        for (int i = 0; i < kRows; ++i) {
            list->AddRow(QStringLiteral("child%1").arg(i));
            list->SetCell(list->LastIndex(), 1, QStringLiteral("/top/"));
        }
    };
    list->AddFolder(QStringLiteral("top/"));
    for (int i = 0; i < kRows; ++i)
        list->AddRow(QStringLiteral("row%1").arg(i));
    for (auto _ : state) {
        list->SetExpanded(0, true);
        QCoreApplication::processEvents();
        state.PauseTiming();
        list->SetExpanded(0, false);
        state.ResumeTiming();
    }
    delete list;
}
BENCHMARK(BM_ListboxExpandFirstRow)->Unit(benchmark::kMillisecond);

// Reference: a QTreeView over a QStandardItemModel given the same rows.
void BM_QtTreeViewRows(benchmark::State& state)
{
    QTreeView view;
    view.resize(400, 600);
    view.show();
    QStandardItemModel model;
    model.setColumnCount(2);
    view.setModel(&model);
    for (auto _ : state) {
        model.removeRows(0, model.rowCount());
        for (int i = 0; i < kRows; ++i) {
            QList<QStandardItem*> row{new QStandardItem(QStringLiteral("file%1.txt").arg(i)),
                                      new QStandardItem(QStringLiteral("/some/folder/"))};
            model.appendRow(row);
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_QtTreeViewRows)->Unit(benchmark::kMillisecond);

QString bigText()
{
    static const QString text = [] {
        QString t;
        const QString line = QStringLiteral("00000000  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50\n");
        while (t.size() < 4 * 1024 * 1024)
            t += line;
        return t;
    }();
    return text;
}

void BM_EditFieldSetLargeText(benchmark::State& state)
{
    auto* field = benchWindow().AddControl<fw::EditField>(QStringLiteral("FieldBench"));
    field->SetBounds(0, 0, 400, 600);
    field->SetMultiline(true);
    field->SetStyled(true);
    const QString text = bigText();
    for (auto _ : state) {
        field->SetText(text);
        QCoreApplication::processEvents(); // laid out and painted
    }
    delete field;
}
BENCHMARK(BM_EditFieldSetLargeText)->Unit(benchmark::kMillisecond);

void BM_QtPlainTextEditSetLargeText(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.resize(400, 600);
    edit.show();
    const QString text = bigText();
    for (auto _ : state) {
        edit.setPlainText(text);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_QtPlainTextEditSetLargeText)->Unit(benchmark::kMillisecond);

} // namespace
