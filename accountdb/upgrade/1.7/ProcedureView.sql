DROP VIEW IF EXISTS V_CKStockMove;
GO
-- Every stock movement of the approved documents, one row per goods item moved: the stock ledger,
-- the stock summary and their benchmark read it. Red copies are approved copies with negated
-- quantities, so a reversal cancels the movement it reverses. Type names the movement as the
-- ledger shows it; InOutFlag is 0 into the warehouse, 1 out of it, with Quantity the amount moved
-- that way; MoveClass sorts it for the summary: B purchases, S sales, O anything else. Count lines
-- move their difference (a shortage goes out), lines counted without a difference move nothing.
CREATE VIEW V_CKStockMove AS
SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CAST(CASE WHEN a.InOutTypeNo=2 THEN '进货退货' ELSE '进货收货' END AS VARCHAR(20)) AS Type, CASE WHEN a.InOutTypeNo=2 THEN 1 ELSE 0 END AS InOutFlag, CAST('B' AS VARCHAR(1)) AS MoveClass, b.Quantity, b.BuyAmount AS Amount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKJHCheck a JOIN CKJHCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN a.InOutTypeNo=2 THEN '销售退货' ELSE '销售出货' END, CASE WHEN a.InOutTypeNo=2 THEN 0 ELSE 1 END, 'S', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKXSCheck a JOIN CKXSCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '期初录入', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKInitStore a JOIN CKInitStoreDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.OutStoreNo, b.SerialNo, b.GoodsNo, '调拨出库', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKMove a JOIN CKMoveDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.InStoreNo, b.SerialNo, b.GoodsNo, '调拨入库', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKMove a JOIN CKMoveDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN a.InOutFlag=1 THEN '其他出库' ELSE '其他入库' END, CASE WHEN a.InOutFlag=1 THEN 1 ELSE 0 END, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKOtherInOut a JOIN CKOtherInOutDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, 0, a.GoodsNo, '组装入库', 0, 'O', a.Quantity, a.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKCombine a WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '组装出库', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKCombine a JOIN CKCombineDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, 0, a.GoodsNo, '拆分出库', 1, 'O', a.Quantity, a.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKDepart a WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '拆分入库', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKDepart a JOIN CKDepartDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN b.Quantity<0 THEN '盘亏出库' ELSE '盘盈入库' END, CASE WHEN b.Quantity<0 THEN 1 ELSE 0 END, 'O', CASE WHEN b.Quantity<0 THEN -b.Quantity ELSE b.Quantity END, CASE WHEN b.Quantity<0 THEN -b.CKAmount ELSE b.CKAmount END, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKCheck a JOIN CKCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND b.Quantity<>0
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN b.Quantity<0 THEN '盘亏出库' ELSE '盘盈入库' END, CASE WHEN b.Quantity<0 THEN 1 ELSE 0 END, 'O', CASE WHEN b.Quantity<0 THEN -b.Quantity ELSE b.Quantity END, CASE WHEN b.Quantity<0 THEN -b.CKAmount ELSE b.CKAmount END, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKWholeCheck a JOIN CKWholeCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND b.Quantity<>0
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '报损出库', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKLose a JOIN CKLoseDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '生产加工领料', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM SCTakeMaterial a JOIN SCTakeMaterialDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '生产加工退料', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM SCReturnMaterial a JOIN SCReturnMaterialDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, 0, a.GoodsNo, '生产加工验收入库', 0, 'O', a.Quantity, a.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM SCInStoreOrder a WHERE a.CheckFlag=1;
GO
DROP VIEW IF EXISTS V_JXCAllOrder;
GO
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
GO
DROP VIEW IF EXISTS V_PayLedger;
GO
-- The movements of the payables, the receivables and the settlement accounts, one row per approved
-- document (red copies included, so that a reversal cancels), each as the postings moved the
-- balance. A partner's balance is its payable or receivable less its advance:
--   payables      + HKAmount (goods) + FYAmount (expenses) - YFAmount (advance) - FKAmount (paid) - AdjustAmount
--   receivables   + HKAmount + FYAmount - YSAmount (advance) - SKAmount (received) - AdjustAmount
-- so that the opening amount plus every movement up to a day is NeedPay (NeedRecive) less
-- AdvanceAmount on that day. An offset of the advance against the balance (pay type 3) and its
-- opposite (4) move both columns and leave the balance as it was.
CREATE VIEW V_PayLedger AS
SELECT a.SupplierNo, a.OrderNo, a.OrderDate, CAST(CASE WHEN a.InOutTypeNo=2 THEN '进货退回' ELSE '进货收货' END AS VARCHAR(20)) AS Type,
       CAST(CASE WHEN a.InOutTypeNo=2 THEN -COALESCE(a.Amount,0) ELSE COALESCE(a.Amount,0) END AS NUMERIC(18,4)) AS HKAmount,
       CAST(0 AS NUMERIC(18,4)) AS FYAmount, CAST(0 AS NUMERIC(18,4)) AS YFAmount, CAST(0 AS NUMERIC(18,4)) AS FKAmount,
       CAST(0 AS NUMERIC(18,4)) AS AdjustAmount, a.EmployeeNo, a.Memo
FROM CKJHCheck a WHERE a.CheckFlag=1
UNION ALL
SELECT a.SupplierNo, a.OrderNo, a.OrderDate, CAST(TRIM(a.ExpenseType) AS VARCHAR(20)), 0,
       CASE TRIM(a.ExpenseType) WHEN '对方垫付' THEN COALESCE(a.Amount,0) ELSE -COALESCE(a.Amount,0) END, 0, 0, 0, a.EmployeeNo, a.Memo
FROM JHExpense a WHERE a.CheckFlag=1 AND TRIM(a.ExpenseType) IN ('对方垫付','我方垫付')
UNION ALL
SELECT p.SupplierNo, p.OrderNo, p.OrderDate,
       CAST(CASE p.PayType WHEN 1 THEN '应付款' WHEN 2 THEN '预付款' WHEN 3 THEN '预付冲应付' WHEN 4 THEN '应付转预付' ELSE '直接付款' END AS VARCHAR(20)), 0, 0,
       CASE p.PayType WHEN 2 THEN COALESCE(p.Amount,0) WHEN 3 THEN -COALESCE(p.Amount,0) WHEN 4 THEN COALESCE(p.Amount,0) ELSE 0 END,
       CASE p.PayType WHEN 1 THEN COALESCE(p.Amount,0)-COALESCE(p.TAdjustAmount,0) WHEN 3 THEN COALESCE(p.Amount,0)
                      WHEN 4 THEN -COALESCE(p.Amount,0) WHEN 5 THEN COALESCE(p.Amount,0) ELSE 0 END,
       CASE p.PayType WHEN 1 THEN COALESCE(p.TAdjustAmount,0) ELSE 0 END, p.EmployeeNo, p.Memo
FROM JHPay p WHERE p.CheckFlag=1 AND p.PayType BETWEEN 1 AND 5;
GO
DROP VIEW IF EXISTS V_RecLedger;
GO
CREATE VIEW V_RecLedger AS
SELECT a.ClientNo, a.OrderNo, a.OrderDate, CAST(CASE WHEN a.InOutTypeNo=2 THEN '销售退回' ELSE '销售出货' END AS VARCHAR(20)) AS Type,
       CAST(CASE WHEN a.InOutTypeNo=2 THEN -COALESCE(a.Amount,0) ELSE COALESCE(a.Amount,0) END AS NUMERIC(18,4)) AS HKAmount,
       CAST(0 AS NUMERIC(18,4)) AS FYAmount, CAST(0 AS NUMERIC(18,4)) AS YSAmount, CAST(0 AS NUMERIC(18,4)) AS SKAmount,
       CAST(0 AS NUMERIC(18,4)) AS AdjustAmount, a.EmployeeNo, a.Memo
FROM CKXSCheck a WHERE a.CheckFlag=1
UNION ALL
SELECT a.ClientNo, a.OrderNo, a.OrderDate, CAST(TRIM(a.ExpenseType) AS VARCHAR(20)), 0,
       CASE TRIM(a.ExpenseType) WHEN '我方垫付' THEN COALESCE(a.Amount,0) ELSE -COALESCE(a.Amount,0) END, 0, 0, 0, a.EmployeeNo, a.Memo
FROM XSExpense a WHERE a.CheckFlag=1 AND TRIM(a.ExpenseType) IN ('对方垫付','我方垫付')
UNION ALL
SELECT r.ClientNo, r.OrderNo, r.OrderDate,
       CAST(CASE r.PayType WHEN 1 THEN '应收款' WHEN 2 THEN '预收款' WHEN 3 THEN '预收冲应收' WHEN 4 THEN '应收转预收' ELSE '直接收款' END AS VARCHAR(20)), 0, 0,
       CASE r.PayType WHEN 2 THEN COALESCE(r.Amount,0) WHEN 3 THEN -COALESCE(r.Amount,0) WHEN 4 THEN COALESCE(r.Amount,0) ELSE 0 END,
       CASE r.PayType WHEN 1 THEN COALESCE(r.Amount,0)-COALESCE(r.TAdjustAmount,0) WHEN 3 THEN COALESCE(r.Amount,0)
                      WHEN 4 THEN -COALESCE(r.Amount,0) WHEN 5 THEN COALESCE(r.Amount,0) ELSE 0 END,
       CASE r.PayType WHEN 1 THEN COALESCE(r.TAdjustAmount,0) ELSE 0 END, r.EmployeeNo, r.Memo
FROM XSReceive r WHERE r.CheckFlag=1 AND r.PayType BETWEEN 1 AND 5;
GO
DROP VIEW IF EXISTS V_AccountLedger;
GO
-- The money into and out of each settlement account: payments and receipts (a settlement less its
-- written-off amount), other expenses and income, and both sides of a transfer. The opening
-- amount (BeginAmount) plus every movement is the account's Amount.
CREATE VIEW V_AccountLedger AS
SELECT p.RePayType AS AccSubjectNo, p.OrderNo, p.OrderDate, CAST('采购付款' AS VARCHAR(20)) AS Type, CAST(0 AS NUMERIC(18,4)) AS NowInAmount,
       CAST(CASE WHEN p.PayType=1 THEN COALESCE(p.Amount,0)-COALESCE(p.TAdjustAmount,0) ELSE COALESCE(p.Amount,0) END AS NUMERIC(18,4)) AS NowOutAmount,
       p.EmployeeNo, p.Memo
FROM JHPay p WHERE p.CheckFlag=1 AND p.PayType IN (1,2,5) AND p.RePayType IS NOT NULL
UNION ALL
SELECT r.RePayType, r.OrderNo, r.OrderDate, '销售收款',
       CASE WHEN r.PayType=1 THEN COALESCE(r.Amount,0)-COALESCE(r.TAdjustAmount,0) ELSE COALESCE(r.Amount,0) END, 0, r.EmployeeNo, r.Memo
FROM XSReceive r WHERE r.CheckFlag=1 AND r.PayType IN (1,2,5) AND r.RePayType IS NOT NULL
UNION ALL
SELECT a.RePayType, a.OrderNo, a.OrderDate, '其他费用', 0, COALESCE(a.Amount,0), a.EmployeeNo, a.Memo
FROM CWExpense a WHERE a.CheckFlag=1 AND a.RePayType IS NOT NULL
UNION ALL
SELECT a.RePayType, a.OrderNo, a.OrderDate, '其他收入', COALESCE(a.Amount,0), 0, a.EmployeeNo, a.Memo
FROM CWInCome a WHERE a.CheckFlag=1 AND a.RePayType IS NOT NULL
UNION ALL
SELECT d.OutRePayType, a.OrderNo, a.OrderDate, '转帐支出', 0, COALESCE(d.Amount,0), a.EmployeeNo, COALESCE(d.Memo,a.Memo)
FROM CWBank a JOIN CWBankDetail d ON d.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND d.OutRePayType IS NOT NULL AND d.InRePayType IS NOT NULL
UNION ALL
SELECT d.InRePayType, a.OrderNo, a.OrderDate, '转帐收入', COALESCE(d.Amount,0), 0, a.EmployeeNo, COALESCE(d.Memo,a.Memo)
FROM CWBank a JOIN CWBankDetail d ON d.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND d.OutRePayType IS NOT NULL AND d.InRePayType IS NOT NULL;
