-- Every stock movement of the approved documents, one row per goods item moved: the stock ledger,
-- the stock summary and their benchmark read it. Red copies are approved copies with negated
-- quantities, so a reversal cancels the movement it reverses. Type names the movement as the
-- ledger shows it; InOutFlag is 0 into the warehouse, 1 out of it, with Quantity the amount moved
-- that way; MoveClass sorts it for the summary: B purchases, S sales, O anything else. Count lines
-- move their difference (a shortage goes out), lines counted without a difference move nothing.
-- An approved cost adjustment moves value only: quantity 0, a rise in, a fall out. It changes the
-- cost in every warehouse at once, so its rows name no warehouse.
-- A dismantling's product leaves at the cost it has, which its approval records (OutCostAmount);
-- the header's CKAmount is what the components are worth. A dismantling approved before the
-- record was kept shows its header amount.
CREATE VIEW V_CKStockMove AS
SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CAST(CASE WHEN a.InOutTypeNo=2 THEN '进货退货' ELSE '进货收货' END AS VARCHAR(20)) AS Type, CASE WHEN a.InOutTypeNo=2 THEN 1 ELSE 0 END AS InOutFlag, CAST('B' AS VARCHAR(1)) AS MoveClass, b.Quantity, b.BuyAmount AS Amount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKJHCheck a JOIN CKJHCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN a.InOutTypeNo=2 THEN '销售退货' ELSE '销售出货' END, CASE WHEN a.InOutTypeNo=2 THEN 0 ELSE 1 END, 'S', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKXSCheck a JOIN CKXSCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '期初录入', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKInitStore a JOIN CKInitStoreDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.OutStoreNo, b.SerialNo, b.GoodsNo, '调拨出库', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKMove a JOIN CKMoveDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.InStoreNo, b.SerialNo, b.GoodsNo, '调拨入库', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKMove a JOIN CKMoveDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN a.InOutFlag=1 THEN '其他出库' ELSE '其他入库' END, CASE WHEN a.InOutFlag=1 THEN 1 ELSE 0 END, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKOtherInOut a JOIN CKOtherInOutDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, 0, a.GoodsNo, '组装入库', 0, 'O', a.Quantity, a.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKCombine a WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '组装出库', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKCombine a JOIN CKCombineDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, 0, a.GoodsNo, '拆分出库', 1, 'O', a.Quantity, COALESCE(a.OutCostAmount, a.CKAmount), a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKDepart a WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '拆分入库', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKDepart a JOIN CKDepartDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN b.Quantity<0 THEN '盘亏出库' ELSE '盘盈入库' END, CASE WHEN b.Quantity<0 THEN 1 ELSE 0 END, 'O', CASE WHEN b.Quantity<0 THEN -b.Quantity ELSE b.Quantity END, CASE WHEN b.Quantity<0 THEN -b.CKAmount ELSE b.CKAmount END, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKCheck a JOIN CKCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND b.Quantity<>0
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, CASE WHEN b.Quantity<0 THEN '盘亏出库' ELSE '盘盈入库' END, CASE WHEN b.Quantity<0 THEN 1 ELSE 0 END, 'O', CASE WHEN b.Quantity<0 THEN -b.Quantity ELSE b.Quantity END, CASE WHEN b.Quantity<0 THEN -b.CKAmount ELSE b.CKAmount END, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKWholeCheck a JOIN CKWholeCheckDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND b.Quantity<>0
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '报损出库', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKLose a JOIN CKLoseDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '生产加工领料', 1, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM SCTakeMaterial a JOIN SCTakeMaterialDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, b.SerialNo, b.GoodsNo, '生产加工退料', 0, 'O', b.Quantity, b.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM SCReturnMaterial a JOIN SCReturnMaterialDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, a.StoreNo, 0, a.GoodsNo, '生产加工验收入库', 0, 'O', a.Quantity, a.CKAmount, a.DepartmentNo, a.EmployeeNo, a.Memo FROM SCInStoreOrder a WHERE a.CheckFlag=1
UNION ALL SELECT a.OrderNo, a.OrderDate, CAST(NULL AS VARCHAR(20)), b.SerialNo, b.GoodsNo, '成本调价', CASE WHEN b.Amount<0 THEN 1 ELSE 0 END, 'O', 0, CASE WHEN b.Amount<0 THEN -b.Amount ELSE b.Amount END, a.DepartmentNo, a.EmployeeNo, a.Memo FROM CKAdjustPc a JOIN CKAdjustPcDetail b ON b.OrderNo=a.OrderNo WHERE a.CheckFlag=1 AND b.Amount<>0;
