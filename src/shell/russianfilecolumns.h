#pragma once
// The file dialogs' size and date columns in Russian forms whatever the
// locale the program runs under (Qt's file list uses the system's, so under
// C.UTF-8 it would show "1.50 KiB" and "12/28/00 11:58 PM" in a Russian
// dialog). Sits between the dialog's file-system model and its views;
// everything else passes through unchanged.
//
// Size of a file: "N байт" below 1024 bytes, otherwise one decimal in
// binary units with a decimal comma ("1,5 кБ", "19,1 МБ"); none for a folder.
// Date: "дд.ММ.гггг чч:мм", in local time.

#include <QIdentityProxyModel>

class RussianFileColumns : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString size(qint64 bytes);
    static QString date(const QDateTime& when);

    // The columns of Qt's file-system model.
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};
