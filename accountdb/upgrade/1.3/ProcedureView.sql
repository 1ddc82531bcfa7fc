DROP VIEW IF EXISTS V_CheckUsedFlag;
GO
-- Master rows carrying the organisation code: once there is one, the code may no longer change.
-- Rows supplied with the account set (keys beginning "0000") do not count, nor the "LayBy" goods
-- item the main window creates for the retail queries in every account set. Every stored document
-- counts: its number may carry the code.
CREATE VIEW V_CheckUsedFlag AS
SELECT 'JBGoodsType' AS TableName, GoodsTypeNo AS KeyNo FROM JBGoodsType WHERE SUBSTR(GoodsTypeNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBClientType', TypeNo FROM JBClientType WHERE SUBSTR(TypeNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBSupplierType', SupplierTypeNo FROM JBSupplierType WHERE SUBSTR(SupplierTypeNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBDepartMent', DepartmentNo FROM JBDepartMent WHERE SUBSTR(DepartmentNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBExpenseType', TypeNo FROM JBExpenseType WHERE SUBSTR(TypeNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBAccountObj', TypeNo FROM JBAccountObj WHERE SUBSTR(TypeNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBBrand', BrandNo FROM JBBrand WHERE SUBSTR(BrandNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBGoods', GoodsNo FROM JBGoods WHERE SUBSTR(GoodsNo, 1, 4) <> '0000' AND GoodsCode <> 'LayBy001'
UNION ALL SELECT 'JBEmployee', EmployeeNo FROM JBEmployee WHERE SUBSTR(EmployeeNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBClientLevel', ClientLevelNo FROM JBClientLevel WHERE SUBSTR(ClientLevelNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBClient', ClientNo FROM JBClient WHERE SUBSTR(ClientNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBSupplier', SupplierNo FROM JBSupplier WHERE SUBSTR(SupplierNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBStore', StoreNo FROM JBStore WHERE SUBSTR(StoreNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBAccountDetail', AccSubjectNo FROM JBAccountDetail WHERE SUBSTR(AccSubjectNo, 1, 4) <> '0000'
UNION ALL SELECT 'JBExpense', ExpenseNo FROM JBExpense WHERE SUBSTR(ExpenseNo, 1, 4) <> '0000'
UNION ALL SELECT 'QTShop', ShopNo FROM QTShop WHERE SUBSTR(ShopNo, 1, 4) <> '0000'
UNION ALL SELECT 'QTShopTem', ShopTemNo FROM QTShopTem WHERE SUBSTR(ShopTemNo, 1, 4) <> '0000'
UNION ALL SELECT 'QTCards', CardNo FROM QTCards WHERE SUBSTR(CardNo, 1, 4) <> '0000'
UNION ALL SELECT 'JHOrder', OrderNo FROM JHOrder
UNION ALL SELECT 'JHReOrder', OrderNo FROM JHReOrder
UNION ALL SELECT 'CKJHCheck', OrderNo FROM CKJHCheck
UNION ALL SELECT 'JHExpense', OrderNo FROM JHExpense
UNION ALL SELECT 'JHPay', OrderNo FROM JHPay
UNION ALL SELECT 'XSOrder', OrderNo FROM XSOrder
UNION ALL SELECT 'XSReOrder', OrderNo FROM XSReOrder
UNION ALL SELECT 'CKXSCheck', OrderNo FROM CKXSCheck
UNION ALL SELECT 'XSExpense', OrderNo FROM XSExpense
UNION ALL SELECT 'XSReceive', OrderNo FROM XSReceive;
