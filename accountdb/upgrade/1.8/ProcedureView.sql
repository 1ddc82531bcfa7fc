-- From 1.7: the pending point-of-sale lines with the codes of the master rows they name.
DROP VIEW IF EXISTS V_QTSaleDetail;
GO
CREATE VIEW V_QTSaleDetail AS
SELECT a.OrderNo, a.StoreNo, a.ShopNo, a.EmployeeNo, b.GoodsNo, b.Quantity,
       COALESCE(s.StoreCode, '') AS StoreCode, COALESCE(p.ShopCode, '') AS ShopCode,
       COALESCE(e.EmployeeCode, '') AS EmployeeCode, COALESCE(g.GoodsCode, '') AS GoodsCode
FROM QTSaleORder a
JOIN QTSaleORderDetail b ON b.OrderNo=a.OrderNo
LEFT JOIN JBStore s ON s.StoreNo=a.StoreNo
LEFT JOIN QTShop p ON p.ShopNo=a.ShopNo
LEFT JOIN JBEmployee e ON e.EmployeeNo=a.EmployeeNo
LEFT JOIN JBGoods g ON g.GoodsNo=b.GoodsNo
WHERE COALESCE(a.TotalFlag,0)=0;
