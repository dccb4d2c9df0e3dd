/*
 * Copies a protocol position record into a display row and turns the id into decimal text; fields
 * with no source there, such as margin, profits and product, keep their earlier values.
 */
#include "libs/gateway/comm_tools.h"

void CCommTools::CopyStruct(QMR7_CHICANG_INDENT& row, const _st_Data2_Pos& position)
{
    row.idText = QString::number(position.posid);
    row.code = position.symbol.toStdString();
    row.lots = position.volume;
    row.swap = position.swap;
    row.openPrice = position.price;
    row.openTime = position.time;
    row.direction = position.dr;
    row.stoploss = position.stoploss;
    row.takeprofit = position.takeprofit;
    row.fromPosition93 = position.carried34;
    row.fromPosition101 = position.carried16;
    row.fromPosition105 = position.carried104;
    row.fromPosition121 = position.Status;
}
