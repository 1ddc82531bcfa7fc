-- From 1.3: the warehouse and finance documents.

-- Stock counts of one warehouse, counted goods by goods (count method one). A line holds the book
-- stock read when the goods was entered (AccountQuantity), the counted quantity (RealQuantity, base
-- unit) and their difference (Quantity, surplus positive), valued at the cost price (CKAmount).
-- BeginTime is the time of the last save, EndTime that of the approval (Null until approved).
CREATE TABLE IF NOT EXISTS CKCheck (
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

CREATE TABLE IF NOT EXISTS CKCheckDetail (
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
CREATE INDEX IF NOT EXISTS IX_CKCheckDetail_Goods ON CKCheckDetail (GoodsNo);

-- Whole-warehouse counts (count method two): started with every goods the warehouse holds, counted
-- on count-input sheets, summed from the approved sheets. The columns follow method one.
CREATE TABLE IF NOT EXISTS CKWholeCheck (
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

CREATE TABLE IF NOT EXISTS CKWholeCheckDetail (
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
CREATE INDEX IF NOT EXISTS IX_CKWholeCheckDetail_Goods ON CKWholeCheckDetail (GoodsNo);

-- Count-input sheets: what one counting team counted for a whole count (WholeOrderNo). The sheet
-- names its count without a foreign key: the count's saves store its header anew.
CREATE TABLE IF NOT EXISTS CKSaveCheck (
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
CREATE INDEX IF NOT EXISTS IX_CKSaveCheck_Whole ON CKSaveCheck (WholeOrderNo);

CREATE TABLE IF NOT EXISTS CKSaveCheckDetail (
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
CREATE INDEX IF NOT EXISTS IX_CKSaveCheckDetail_Goods ON CKSaveCheckDetail (GoodsNo);
