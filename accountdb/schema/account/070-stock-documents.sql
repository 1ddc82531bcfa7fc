-- Warehouse and finance documents: opening stock, transfers, assemblies and dismantlings, cost
-- adjustments, counts, other receipts and issues, losses, cash expenses, other income and bank
-- transfers.
--
-- Headers are keyed by their number (OrderNo), lines by number and line number (SerialNo), with
-- the states of the trade documents: CheckFlag 1 approved, RedFlag 1 a red copy, HasRed 1 reversed.

-- Stock counts of one warehouse, counted goods by goods (count method one). A line holds the book
-- stock read when the goods was entered (AccountQuantity), the counted quantity (RealQuantity, base
-- unit) and their difference (Quantity, surplus positive), valued at the cost price (CKAmount).
-- BeginTime is the time of the last save, EndTime that of the approval (Null until approved).
CREATE TABLE CKCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    BeginTime           {datetime},
    EndTime             {datetime},
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    AccountQuantity     DOUBLE PRECISION DEFAULT 0,
    RealQuantity        DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKCheckDetail_Goods ON CKCheckDetail (GoodsNo);

-- Whole-warehouse counts (count method two): started with every goods the warehouse holds, counted
-- on count-input sheets, summed from the approved sheets. The columns follow method one.
CREATE TABLE CKWholeCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    BeginTime           {datetime},
    EndTime             {datetime},
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE CKWholeCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKWholeCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    AccountQuantity     DOUBLE PRECISION DEFAULT 0,
    RealQuantity        DOUBLE PRECISION,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CKPrice             DOUBLE PRECISION DEFAULT 0,
    CKAmount            {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKWholeCheckDetail_Goods ON CKWholeCheckDetail (GoodsNo);

-- Count-input sheets: what one counting team counted for a whole count (WholeOrderNo). The sheet
-- names its count without a foreign key: the count's saves store its header anew.
CREATE TABLE CKSaveCheck (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    WholeOrderNo        VARCHAR(30),
    StoreNo             VARCHAR(20) REFERENCES JBStore (StoreNo),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);
CREATE INDEX IX_CKSaveCheck_Whole ON CKSaveCheck (WholeOrderNo);

CREATE TABLE CKSaveCheckDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CKSaveCheck (OrderNo),
    SerialNo            INTEGER NOT NULL,
    GoodsNo             VARCHAR(20) REFERENCES JBGoods (GoodsNo),
    BarCode             VARCHAR(40),
    Quantity            DOUBLE PRECISION DEFAULT 0,
    Unit                VARCHAR(20),
    MixUnit             VARCHAR(40),
    UnitRate            DOUBLE PRECISION DEFAULT 1,
    UnitQuantity        DOUBLE PRECISION DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
CREATE INDEX IX_CKSaveCheckDetail_Goods ON CKSaveCheckDetail (GoodsNo);
