-- Every document of every kind, one row each, with its kind's name (OrderType) as the all-documents
-- query and the desktop's count of unapproved documents name it; the receipts and deliveries
-- split by direction. A query that must open a row's document looks its kind up here by number,
-- whatever the number begins with.
CREATE VIEW V_JXCAllOrder AS
SELECT CAST('进货订单' AS VARCHAR(30)) AS OrderType, OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM JHOrder
UNION ALL SELECT '进货退回单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM JHReOrder
UNION ALL SELECT '销售订单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM XSOrder
UNION ALL SELECT '销售退回单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM XSReOrder
UNION ALL SELECT '采购收货入库单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKJHCheck WHERE COALESCE(InOutTypeNo,1)<>2
UNION ALL SELECT '采购退货出库单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKJHCheck WHERE InOutTypeNo=2
UNION ALL SELECT '销售发货出库单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKXSCheck WHERE COALESCE(InOutTypeNo,1)<>2
UNION ALL SELECT '销售退货入库单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKXSCheck WHERE InOutTypeNo=2
UNION ALL SELECT '采购费用单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM JHExpense
UNION ALL SELECT '采购付款单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM JHPay
UNION ALL SELECT '销售费用单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM XSExpense
UNION ALL SELECT '销售收款单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM XSReceive
UNION ALL SELECT '期初库存商品录入单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKInitStore
UNION ALL SELECT '调拨单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKMove
UNION ALL SELECT '其他收发货单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKOtherInOut
UNION ALL SELECT '组装单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKCombine
UNION ALL SELECT '拆卸单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKDepart
UNION ALL SELECT '报损单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKLose
UNION ALL SELECT '盘点单（方法一）', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKCheck
UNION ALL SELECT '盘点单（方法二）', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKWholeCheck
UNION ALL SELECT '盘点数录入单（方法二）', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CKSaveCheck
UNION ALL SELECT '其他费用单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CWExpense
UNION ALL SELECT '其他收入单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CWInCome
UNION ALL SELECT '银行存取款单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM CWBank
UNION ALL SELECT '主生产计划单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM SCMPlan
UNION ALL SELECT '生产单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM SCManuOrder
UNION ALL SELECT '领料单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM SCTakeMaterial
UNION ALL SELECT '退料单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM SCReturnMaterial
UNION ALL SELECT '生产验收入库单', OrderNo, OrderDate, Operator, DepartmentNo, EmployeeNo, CheckFlag, CheckMan, CheckDate, RedFlag, HasRed, Memo FROM SCInStoreOrder;
