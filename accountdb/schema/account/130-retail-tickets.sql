-- Point-of-sale tickets and cashier shifts, written by the front end. They carry no foreign keys to
-- master data: the counter must never be refused a sale, and the day-end check finds the rows
-- whose store, shop, assistant or goods has gone. TotalFlag is 1 once the day-end settled the
-- ticket; Null or 0 while it is pending. Quantities are base units; returns are negative lines.
CREATE TABLE QTSaleORder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    StoreNo             VARCHAR(20),
    ShopNo              VARCHAR(20),
    EmployeeNo          VARCHAR(20),
    CashierNo           VARCHAR(20),
    Operator            VARCHAR(50),
    Amount              {money} DEFAULT 0,
    RealAmount          {money} DEFAULT 0,
    AdjustAmount        {money} DEFAULT 0,
    CashAmount          {money} DEFAULT 0,
    CardAmount          {money} DEFAULT 0,
    BankCardAmount      {money} DEFAULT 0,
    Card1Amount         {money} DEFAULT 0,
    CardCode            VARCHAR(40),
    TotalFlag           INTEGER,
    Memo                VARCHAR(200)
);
CREATE INDEX IX_QTSaleORder_TotalFlag ON QTSaleORder (TotalFlag);

CREATE TABLE QTSaleORderDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES QTSaleORder (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Price               DOUBLE PRECISION DEFAULT 0,
    Discount            DOUBLE PRECISION,
    Amount              {money} DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE TABLE QTOnOverORder (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    ShopNo              VARCHAR(20),
    CashierNo           VARCHAR(20),
    OnTime              {datetime},
    OnBoxAmount         {money} DEFAULT 0,
    SaleAmount          {money} DEFAULT 0,
    GetAmount           {money} DEFAULT 0,
    OverTime            {datetime},
    OverAmount          {money} DEFAULT 0,
    CashAmount          {money} DEFAULT 0,
    CardAmount          {money} DEFAULT 0,
    BankCardAmount      {money} DEFAULT 0,
    Card1Amount         {money} DEFAULT 0
);

-- One row per line of a pending ticket with the codes of the master rows it names, each empty when
-- that row is gone: the day-end check reads it.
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
